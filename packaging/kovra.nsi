; The per-user installer of the Kovra mouse software; scripts/package.sh runs makensis on it with:
;   KOVRA_VERSION  the programs' version ("1.0.0.0166")
;   KOVRA_ARCH     x64 or x86: the installer is a program of the same kind as what it carries
;   KOVRA_STAGE    the programs' folder to install, as built
;   KOVRA_FILES    the list of Delete/RMDir lines for that folder, for the uninstaller
;   KOVRA_ICON     the programs' icon
;   KOVRA_SIDE     the picture beside the first and last pages (164 x 314 BMP)
;   KOVRA_DRIVER   1 when the folder holds kxdriver.exe and a driver package folder
;   KOVRA_OUTFILE  where the installer goes
;
; Silent use: /S installs (or upgrades) without a question; /D=FOLDER picks the folder.
; The uninstaller's /S removes the programs and keeps the stored profile; /REMOVEPROFILE
; removes it as well (the same as the box on its components page).

Unicode true
!if "${KOVRA_ARCH}" == "x64"
  Target amd64-unicode
!else
  Target x86-unicode
!endif
SetCompressor /SOLID lzma
ManifestDPIAware true
ManifestSupportedOS all
RequestExecutionLevel user

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "Sections.nsh"
!include "WinMessages.nsh"

!define PRODUCT "Kovra Advanced Mouse Driver"
!define PUBLISHER "Kovra"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KovraMouse"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "KovraMonitorEx"
; Where the programs keep the profile and the settings (HKEY_CURRENT_USER).
!define PROFILE_KEY "Software\KovraAdvMouseDriverNL"
!define SHORTCUT "$SMPROGRAMS\Kovra Mouse.lnk"
; What the programs are known by while they run: their main windows' classes and their
; single-instance mutexes.
!define MONITOR_CLASS "TKovraMonitorMainForm"
!define MONITOR_MUTEX "KOVRAMOUSEMONITORCLASS"
!define CONFIG_CLASS "TKovraMouseSetting"
!define CONFIG_MUTEX "KOVRAMOUSECONFIGCLASS"
; The monitor's note to the configurator when it exits: close without saving.
!define WM_CONFIGCLOSE 7036
!define SC_CLOSE 0xF060

Name "${PRODUCT}"
OutFile "${KOVRA_OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Kovra"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${KOVRA_VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${KOVRA_VERSION}"
VIFileVersion "${KOVRA_VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} setup (${KOVRA_ARCH})"
VIAddVersionKey /LANG=0 "FileVersion" "${KOVRA_VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${KOVRA_VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (C) ${PUBLISHER}"
VIAddVersionKey /LANG=0 "OriginalFilename" "KovraSetup-${KOVRA_VERSION}-${KOVRA_ARCH}.exe"

!define MUI_ICON "${KOVRA_ICON}"
!define MUI_UNICON "${KOVRA_ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${KOVRA_SIDE}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\KovraConfigEx.exe"
!define MUI_FINISHPAGE_RUN_TEXT "$(OpenSettings)"
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

; The installer speaks the system's language when the programs do: English, Simplified and
; Traditional Chinese.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "TradChinese"

LangString OpenSettings ${LANG_ENGLISH} "Open the mouse settings"
LangString OpenSettings ${LANG_SIMPCHINESE} "打开鼠标设置"
LangString OpenSettings ${LANG_TRADCHINESE} "開啟滑鼠設定"
LangString ProgramsSection ${LANG_ENGLISH} "Programs"
LangString ProgramsSection ${LANG_SIMPCHINESE} "程序"
LangString ProgramsSection ${LANG_TRADCHINESE} "程式"
LangString ProfileSection ${LANG_ENGLISH} "Also remove my button settings (profile)"
LangString ProfileSection ${LANG_SIMPCHINESE} "同时删除我的按键设置(配置文件)"
LangString ProfileSection ${LANG_TRADCHINESE} "同時刪除我的按鍵設定(設定檔)"
LangString StillRunning ${LANG_ENGLISH} "The mouse software is still running and could not be closed. Exit it from its tray menu, then choose Retry."
LangString StillRunning ${LANG_SIMPCHINESE} "鼠标软件仍在运行且无法关闭。请从托盘菜单中退出它,然后选择“重试”。"
LangString StillRunning ${LANG_TRADCHINESE} "滑鼠軟體仍在執行且無法關閉。請從系統匣選單中結束它,然後選擇「重試」。"
!if "${KOVRA_DRIVER}" == "1"
LangString DriverAsk ${LANG_ENGLISH} "Install the mouse's driver now? Its extra functions need it."
LangString DriverAsk ${LANG_SIMPCHINESE} "现在安装鼠标驱动程序吗?其附加功能需要它。"
LangString DriverAsk ${LANG_TRADCHINESE} "現在安裝滑鼠驅動程式嗎?其附加功能需要它。"
LangString DriverRemoveAsk ${LANG_ENGLISH} "Also remove the mouse's driver?"
LangString DriverRemoveAsk ${LANG_SIMPCHINESE} "同时删除鼠标驱动程序吗?"
LangString DriverRemoveAsk ${LANG_TRADCHINESE} "同時刪除滑鼠驅動程式嗎?"
LangString DriverInstallFailed ${LANG_ENGLISH} "The mouse's driver was not installed:"
LangString DriverInstallFailed ${LANG_SIMPCHINESE} "鼠标驱动程序未能安装:"
LangString DriverInstallFailed ${LANG_TRADCHINESE} "滑鼠驅動程式未能安裝:"
LangString DriverRemoveFailed ${LANG_ENGLISH} "The mouse's driver was not removed:"
LangString DriverRemoveFailed ${LANG_SIMPCHINESE} "鼠标驱动程序未能删除:"
LangString DriverRemoveFailed ${LANG_TRADCHINESE} "滑鼠驅動程式未能刪除:"
LangString DriverNotRun ${LANG_ENGLISH} "the driver helper did not run as an administrator."
LangString DriverNotRun ${LANG_SIMPCHINESE} "驱动程序助手未能以管理员身份运行。"
LangString DriverNotRun ${LANG_TRADCHINESE} "驅動程式助手未能以系統管理員身分執行。"
!endif

; Ends the running programs the way they end themselves, never by force: the configurator
; gets the monitor's own "close without saving" note, the monitor the system close command,
; which runs its exit path (whatever a button holds down is let go, the hooks come out, the
; cursors are restored). A monitor of an older build that ignores the command gets WM_CLOSE,
; which ends it too. Then wait until each process has gone, which its mutex tells.
!macro KOVRA_END_PROGRAMS un
Function ${un}KovraWaitMutex
  ; $0: the mutex's name. Up to 10 s.
  Push $1
  Push $2
  StrCpy $2 0
  ${Do}
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w r0) p .r1'
    ${If} $1 P= 0
      ${Break}
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r1)'
    IntOp $2 $2 + 1
    ${If} $2 > 100
      ${Break}
    ${EndIf}
    Sleep 100
  ${Loop}
  Pop $2
  Pop $1
FunctionEnd

Function ${un}KovraWaitWindowGone
  ; $0: the window class. Up to 5 s; $1 is the window, 0 once it has gone.
  Push $2
  StrCpy $2 0
  ${Do}
    FindWindow $1 "$0"
    ${If} $1 = 0
    ${OrIf} $2 > 50
      ${Break}
    ${EndIf}
    IntOp $2 $2 + 1
    Sleep 100
  ${Loop}
  Pop $2
FunctionEnd

Function ${un}KovraEndPrograms
  Push $0
  Push $1
  retry:
  FindWindow $1 "${CONFIG_CLASS}"
  ${If} $1 <> 0
    System::Call 'user32::PostMessageW(p r1, i ${WM_CONFIGCLOSE}, p 0, p 0)'
    StrCpy $0 "${CONFIG_CLASS}"
    Call ${un}KovraWaitWindowGone
  ${EndIf}
  FindWindow $1 "${MONITOR_CLASS}"
  ${If} $1 <> 0
    System::Call 'user32::PostMessageW(p r1, i ${WM_SYSCOMMAND}, p ${SC_CLOSE}, p 0)'
    StrCpy $0 "${MONITOR_CLASS}"
    Call ${un}KovraWaitWindowGone
    ${If} $1 <> 0
      System::Call 'user32::PostMessageW(p r1, i ${WM_CLOSE}, p 0, p 0)'
      Call ${un}KovraWaitWindowGone
    ${EndIf}
  ${EndIf}
  StrCpy $0 "${CONFIG_MUTEX}"
  Call ${un}KovraWaitMutex
  StrCpy $0 "${MONITOR_MUTEX}"
  Call ${un}KovraWaitMutex
  ; Still there: the files are in use. Ask, unless nobody is there to answer.
  FindWindow $1 "${MONITOR_CLASS}"
  ${If} $1 = 0
    FindWindow $1 "${CONFIG_CLASS}"
  ${EndIf}
  ${If} $1 <> 0
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(StillRunning)" /SD IDCANCEL IDRETRY retry
    Pop $1
    Pop $0
    Abort
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro KOVRA_END_PROGRAMS ""
!insertmacro KOVRA_END_PROGRAMS "un."

!if "${KOVRA_DRIVER}" == "1"
; Runs the driver helper elevated and hidden: $0 is "install" or "uninstall", $1 what to say
; before its line when it fails. The elevated helper's output and exit code do not come back
; through the shell, so it writes both to a file (UTF-16LE, no byte-order mark): the code, then
; its one line.
!macro KOVRA_DRIVER_HELPER un
Function ${un}KovraDriverHelper
  Push $2
  Push $3
  Push $4
  Push $5
  InitPluginsDir
  StrCpy $2 "$PLUGINSDIR\kxdriver-result.txt"
  Delete "$2"
  ClearErrors
  ExecShellWait "runas" "$INSTDIR\kxdriver.exe" '$0 --result "$2"' SW_HIDE
  StrCpy $3 ""
  StrCpy $4 ""
  ${IfNot} ${Errors}
    ClearErrors
    FileOpen $5 "$2" r
    ${IfNot} ${Errors}
      FileReadUTF16LE $5 $3
      FileReadUTF16LE $5 $4
      FileClose $5
    ${EndIf}
  ${EndIf}
  ; No answer at all: the prompt was refused or the helper could not start.
  ${If} $3 == ""
    StrCpy $3 1
    StrCpy $4 "$(DriverNotRun)"
  ${EndIf}
  ${If} $3 <> 0
    MessageBox MB_OK|MB_ICONEXCLAMATION "$1$\r$\n$\r$\n$4" /SD IDOK
  ${EndIf}
  Pop $5
  Pop $4
  Pop $3
  Pop $2
FunctionEnd
!macroend
!insertmacro KOVRA_DRIVER_HELPER ""
!insertmacro KOVRA_DRIVER_HELPER "un."
!endif

Section "$(ProgramsSection)" SecPrograms
  SectionIn RO
  ; An installed copy is running: end it before its files are replaced. The stored profile
  ; is the user's and stays as it is.
  Call KovraEndPrograms

  SetOutPath "$INSTDIR"
  File /r "${KOVRA_STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "${SHORTCUT}" "$INSTDIR\KovraConfigEx.exe" "" "$INSTDIR\KovraConfigEx.exe" 0
  WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\KovraMonitorEx.exe"'

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${KOVRA_VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\KovraConfigEx.exe",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

!if "${KOVRA_DRIVER}" == "1"
  ; The driver is the one part that needs an administrator: the helper runs elevated, after
  ; the system's own prompt, only when the user says yes. Silent installs leave it alone.
  MessageBox MB_YESNO|MB_ICONQUESTION "$(DriverAsk)" /SD IDNO IDNO no_driver
    StrCpy $0 "install"
    StrCpy $1 "$(DriverInstallFailed)"
    Call KovraDriverHelper
  no_driver:
!endif

  ; The monitor runs from now on, as it will at every logon.
  Exec '"$INSTDIR\KovraMonitorEx.exe"'
SectionEnd

Section "un.$(ProgramsSection)" UnSecPrograms
  SectionIn RO
  Call un.KovraEndPrograms
!if "${KOVRA_DRIVER}" == "1"
  MessageBox MB_YESNO|MB_ICONQUESTION "$(DriverRemoveAsk)" /SD IDNO IDNO keep_driver
    StrCpy $0 "uninstall"
    StrCpy $1 "$(DriverRemoveFailed)"
    Call un.KovraDriverHelper
  keep_driver:
!endif
  !include "${KOVRA_FILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"
  DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

Section /o "un.$(ProfileSection)" UnSecProfile
  DeleteRegKey HKCU "${PROFILE_KEY}"
SectionEnd

Function un.onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVEPROFILE" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${UnSecProfile}
  ${EndIf}
FunctionEnd
