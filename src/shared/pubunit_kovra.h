#pragma once
// The profile and settings records shared by both programs. Their byte images are stored in
// the registry and read by the other program (and by builds for other word sizes), so every
// field sits at a fixed offset, checked below; padding is spelled out as fields so that it is
// part of the image and survives every copy. Fields this system does not use are opaque blocks.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace kovra {

// ---- Codes -------------------------------------------------------------------------------

// TBUTTONFUNCINFO.nFunctionType
namespace FunctionType {
inline constexpr uint8_t MouseAction = 1;
inline constexpr uint8_t Program = 2;
inline constexpr uint8_t ComboKey = 3;
inline constexpr uint8_t Macro = 4;
inline constexpr uint8_t SingleKey = 8;
inline constexpr uint8_t HIDKey = 10;
}  // namespace FunctionType

// nFunctionIndex of a mouse action (nFunctionType = 1).
namespace MouseAction {
inline constexpr uint16_t LeftClick = 1;
inline constexpr uint16_t RightClick = 2;
inline constexpr uint16_t MiddleClick = 3;
inline constexpr uint16_t Backward = 4;
inline constexpr uint16_t Forward = 5;
inline constexpr uint16_t WheelUp = 11;
inline constexpr uint16_t WheelDown = 12;
inline constexpr uint16_t CenterPointer = 13;
}  // namespace MouseAction

// Button indices: the values of the hook's TMouseButtons and the wParam of WM_KEYMAPPING.
// Button n uses element n - 1 of ButtonFuncInfo.
enum TMouseButtons : int32_t {
  BUTTON_NONE = 0,
  LCLICK = 1,
  RCLICK = 2,
  MCLICK = 3,
  XCLICK4 = 4,
  XCLICK5 = 5,
  WHEELUP = 6,
  WHEELDOWN = 7,
  BUTTONX1 = 8,  // the joint press of F13 and F15
  BUTTONX2 = 9,  // no source in this system
};
inline constexpr int32_t ButtonIndexFirst = 1;
inline constexpr int32_t ButtonIndexLast = 9;

// TMACROKEYITEM.nKeyType
namespace MacroStep {
inline constexpr uint16_t MouseButton = 1;
inline constexpr uint16_t WheelStep = 3;
inline constexpr uint16_t VirtualKey = 4;
inline constexpr uint16_t HIDKey = 5;
inline constexpr uint16_t Delay = 6;
}  // namespace MacroStep

// Macro mouse-button step values (TMACROKEYITEM.nKeyValue of kind 1).
namespace MacroButton {
inline constexpr uint8_t Left = 1;
inline constexpr uint8_t Right = 2;
inline constexpr uint8_t Middle = 4;
inline constexpr uint8_t X1 = 8;
inline constexpr uint8_t X2 = 16;
}  // namespace MacroButton

// Modifier bits of TCOMBOKEYINFO.nModifier, of the hook's TCOMBOKEY and of GetModifierString.
namespace Modifier {
inline constexpr uint16_t Alt = 1;
inline constexpr uint16_t Ctrl = 2;
inline constexpr uint16_t Shift = 4;
inline constexpr uint16_t Win = 8;
}  // namespace Modifier

// Window messages between and inside the programs.
inline constexpr uint32_t WM_PROFILECHANGED = 7035;
inline constexpr uint32_t WM_CONFIGCLOSE = 7036;
inline constexpr uint32_t WM_LANGUAGECHANGED = 7037;
inline constexpr uint32_t WM_KEYMAPPING = 7624;

inline constexpr int MaxMacroSteps = 128;
inline constexpr int ButtonRecordCount = 15;
inline constexpr int ButtonCountInUse = 9;
// The part of a TBUTTONFUNCINFO that holds function data; the rest says which function it is.
inline constexpr size_t ButtonFunctionDataSize = 3740;

// ---- Element records ----------------------------------------------------------------------

struct TSINGLEKEYINFO {
  uint16_t nKeyValue1;
  uint16_t nKey1Extended;
};

struct TCOMBOKEYINFO {
  uint16_t nKeyValue1;
  uint16_t nKey1Extended;
  uint16_t nKeyValue2;
  uint16_t nKey2Extended;
  uint16_t nModifier;
};

struct THID_CODE_INFO {
  uint16_t nKeyValue1;
  uint16_t nKeyValue2;
  uint16_t nModifier;
};

struct TMACROKEYITEM {
  uint16_t nKeyType;
  uint16_t nKeyState;
  uint8_t nKeyValue;
  uint8_t nKeyValueExtended;
};

struct TMACROKEYINFO {
  TMACROKEYITEM MacroKeys[MaxMacroSteps];
  int32_t nMacroKeyCount;
  uint16_t Reserved1;
  uint16_t nRepeatCount;
  uint8_t Reserved2[104];
};

struct TBUTTONFUNCINFO {
  uint16_t Reserved0;
  TSINGLEKEYINFO SingleKey;
  TCOMBOKEYINFO ComboKey;
  THID_CODE_INFO HIDKey;
  uint8_t Padding1[2];
  TMACROKEYINFO MacroKey;
  uint8_t Reserved1[12];
  char16_t ProgramPath[1024];
  uint8_t Reserved2[776];
  uint16_t nButtonIndex;
  uint16_t nFunctionIndex;
  uint8_t nFunctionType;
  uint8_t Padding2[3];
  int32_t nDeviceFunction;
  uint8_t Reserved3[8];
};

// ---- Blocks this system carries but does not use --------------------------------------

struct TProfileHeader {
  uint8_t FFileType[8];
  uint8_t FFileName[44];
  uint32_t FProfileSize;
};

struct TFUNCTIONLIST {
  uint8_t FunctionInfo[800];
};

struct TLEDCONFIG {
  uint8_t R, G, B, BRIGHT_LEVEL, BREATH_SPEED, BREATH_SECOND;
};

struct TSENSORLIFT {
  uint8_t SensorLift;
};

struct TPROFILE_MACRO_PATH {
  uint8_t FilePath[1026];
};

struct TMACROKEYINFOLIST {
  TMACROKEYINFO MacroInfos[21];
  uint16_t nMacroInfoCount;
  uint8_t Padding1[2];
};

struct TMACROINFOLIST_TO_DEVICE {
  uint8_t MacroInfos[4400];
  uint16_t nMacroInfoCount;
  uint8_t Padding1[2];
};

struct TOtherConfig {
  int32_t ShowNumLock;
  int32_t ShowCapsLock;
  int32_t ShowScrollLock;
  int32_t ShowLockStatePop;
};

struct TReservedData {
  int32_t IntegerData[10];  // in the profile, element 0 is the pointer style (0 = system cursors)
  uint8_t SingleData[40];
  uint8_t BooleanData[10];
  uint8_t CharData[130];
};

// ---- The two records -------------------------------------------------------------------------

struct TMOUSECONFIGINFO {
  TBUTTONFUNCINFO ButtonFuncInfo[ButtonRecordCount];
  TBUTTONFUNCINFO VWheelButtonFuncInfo[2];
  TBUTTONFUNCINFO HWheelButtonFuncInfo[2];
  uint16_t VWheelType;
  uint16_t HWheelType;
  uint16_t VWheelSpeed;
  uint16_t HWheelSpeed;
  uint16_t DoubleClickSpeed;
  uint16_t PointerSpeed;
  uint16_t PointerAcceleration;
  uint16_t UseSystemPointerSpeedSetting;
  uint16_t ReportRate;
  uint8_t Padding1[2];
  int32_t CurrentCPIIndex;
  uint16_t CurrentCPIX;
  uint16_t CurrentCPIY;
  uint16_t MinCPI;
  uint16_t MaxCPI;
  uint8_t UseDiffentXY[22];
  uint16_t UseCPIOnScreenFlyShow;
  uint8_t CPIState[66];
  uint16_t CPILevel;
  uint16_t AutoSwitchProfileWhenAppRun;
  uint8_t ApplicationList[10260];
  TLEDCONFIG LEDConfig;
  TSENSORLIFT Sensorlift;
  uint8_t Padding2[3];
  int32_t ButtonCount;
  TPROFILE_MACRO_PATH ProfilePath;
  TPROFILE_MACRO_PATH MacroPath;
};

struct TMouseProfileInfoEx {
  TProfileHeader ProfileHeader;
  TFUNCTIONLIST FunctionList;
  TMOUSECONFIGINFO ConfigInfo;
  TFUNCTIONLIST HWheelFunctionList;
  TFUNCTIONLIST VWheelFunctionList;
  TMACROKEYINFOLIST MacroKeyInfoList;
  TMACROINFOLIST_TO_DEVICE MacroInfoToDevice;
  TOtherConfig OtherConfig;
  TReservedData ReservedData;
};

struct TGAMESETINFO {
  uint16_t nGameSetState;
  char16_t GameSetText[3093];
  uint8_t nGameSetFlag;
  uint8_t Padding1[1];
};

struct TALLPROFILESETTINGINFO {
  TGAMESETINFO Allgameset[5];
  uint16_t CurrentProfileIndex;
  uint8_t CurrentLanguage;
  uint8_t Padding1[3];
  TReservedData ReservedData;
};

// ---- Layout checks ---------------------------------------------------------------------------

#define KOVRA_FIELD(T, F, OFF) static_assert(offsetof(T, F) == (OFF), #T "." #F " offset")
#define KOVRA_SIZE(T, N)                                                 \
  static_assert(sizeof(T) == (N), #T " size");                           \
  static_assert(std::is_trivially_copyable_v<T>, #T " is copied as bytes"); \
  static_assert(std::has_unique_object_representations_v<T>, #T " has hidden padding")

KOVRA_SIZE(TSINGLEKEYINFO, 4);
KOVRA_FIELD(TSINGLEKEYINFO, nKeyValue1, 0);
KOVRA_FIELD(TSINGLEKEYINFO, nKey1Extended, 2);

KOVRA_SIZE(TCOMBOKEYINFO, 10);
KOVRA_FIELD(TCOMBOKEYINFO, nKeyValue1, 0);
KOVRA_FIELD(TCOMBOKEYINFO, nKey1Extended, 2);
KOVRA_FIELD(TCOMBOKEYINFO, nKeyValue2, 4);
KOVRA_FIELD(TCOMBOKEYINFO, nKey2Extended, 6);
KOVRA_FIELD(TCOMBOKEYINFO, nModifier, 8);

KOVRA_SIZE(THID_CODE_INFO, 6);
KOVRA_FIELD(THID_CODE_INFO, nKeyValue1, 0);
KOVRA_FIELD(THID_CODE_INFO, nKeyValue2, 2);
KOVRA_FIELD(THID_CODE_INFO, nModifier, 4);

KOVRA_SIZE(TMACROKEYITEM, 6);
KOVRA_FIELD(TMACROKEYITEM, nKeyType, 0);
KOVRA_FIELD(TMACROKEYITEM, nKeyState, 2);
KOVRA_FIELD(TMACROKEYITEM, nKeyValue, 4);
KOVRA_FIELD(TMACROKEYITEM, nKeyValueExtended, 5);

KOVRA_SIZE(TMACROKEYINFO, 880);
KOVRA_FIELD(TMACROKEYINFO, MacroKeys, 0);
KOVRA_FIELD(TMACROKEYINFO, nMacroKeyCount, 768);
KOVRA_FIELD(TMACROKEYINFO, Reserved1, 772);
KOVRA_FIELD(TMACROKEYINFO, nRepeatCount, 774);
KOVRA_FIELD(TMACROKEYINFO, Reserved2, 776);

KOVRA_SIZE(TBUTTONFUNCINFO, 3760);
KOVRA_FIELD(TBUTTONFUNCINFO, Reserved0, 0);
KOVRA_FIELD(TBUTTONFUNCINFO, SingleKey, 2);
KOVRA_FIELD(TBUTTONFUNCINFO, ComboKey, 6);
KOVRA_FIELD(TBUTTONFUNCINFO, HIDKey, 16);
KOVRA_FIELD(TBUTTONFUNCINFO, Padding1, 22);
KOVRA_FIELD(TBUTTONFUNCINFO, MacroKey, 24);
KOVRA_FIELD(TBUTTONFUNCINFO, Reserved1, 904);
KOVRA_FIELD(TBUTTONFUNCINFO, ProgramPath, 916);
KOVRA_FIELD(TBUTTONFUNCINFO, Reserved2, 2964);
KOVRA_FIELD(TBUTTONFUNCINFO, nButtonIndex, 3740);
KOVRA_FIELD(TBUTTONFUNCINFO, nFunctionIndex, 3742);
KOVRA_FIELD(TBUTTONFUNCINFO, nFunctionType, 3744);
KOVRA_FIELD(TBUTTONFUNCINFO, Padding2, 3745);
KOVRA_FIELD(TBUTTONFUNCINFO, nDeviceFunction, 3748);
KOVRA_FIELD(TBUTTONFUNCINFO, Reserved3, 3752);
static_assert(offsetof(TBUTTONFUNCINFO, nButtonIndex) == ButtonFunctionDataSize);

KOVRA_SIZE(TProfileHeader, 56);
KOVRA_FIELD(TProfileHeader, FFileType, 0);
KOVRA_FIELD(TProfileHeader, FFileName, 8);
KOVRA_FIELD(TProfileHeader, FProfileSize, 52);

KOVRA_SIZE(TFUNCTIONLIST, 800);
KOVRA_SIZE(TLEDCONFIG, 6);
KOVRA_FIELD(TLEDCONFIG, R, 0);
KOVRA_FIELD(TLEDCONFIG, G, 1);
KOVRA_FIELD(TLEDCONFIG, B, 2);
KOVRA_FIELD(TLEDCONFIG, BRIGHT_LEVEL, 3);
KOVRA_FIELD(TLEDCONFIG, BREATH_SPEED, 4);
KOVRA_FIELD(TLEDCONFIG, BREATH_SECOND, 5);
KOVRA_SIZE(TSENSORLIFT, 1);
KOVRA_SIZE(TPROFILE_MACRO_PATH, 1026);

KOVRA_SIZE(TMACROKEYINFOLIST, 18484);
KOVRA_FIELD(TMACROKEYINFOLIST, MacroInfos, 0);
KOVRA_FIELD(TMACROKEYINFOLIST, nMacroInfoCount, 18480);
KOVRA_FIELD(TMACROKEYINFOLIST, Padding1, 18482);

KOVRA_SIZE(TMACROINFOLIST_TO_DEVICE, 4404);
KOVRA_FIELD(TMACROINFOLIST_TO_DEVICE, MacroInfos, 0);
KOVRA_FIELD(TMACROINFOLIST_TO_DEVICE, nMacroInfoCount, 4400);
KOVRA_FIELD(TMACROINFOLIST_TO_DEVICE, Padding1, 4402);

KOVRA_SIZE(TOtherConfig, 16);
KOVRA_FIELD(TOtherConfig, ShowNumLock, 0);
KOVRA_FIELD(TOtherConfig, ShowCapsLock, 4);
KOVRA_FIELD(TOtherConfig, ShowScrollLock, 8);
KOVRA_FIELD(TOtherConfig, ShowLockStatePop, 12);

KOVRA_SIZE(TReservedData, 220);
KOVRA_FIELD(TReservedData, IntegerData, 0);
KOVRA_FIELD(TReservedData, SingleData, 40);
KOVRA_FIELD(TReservedData, BooleanData, 80);
KOVRA_FIELD(TReservedData, CharData, 90);

KOVRA_SIZE(TMOUSECONFIGINFO, 83892);
KOVRA_FIELD(TMOUSECONFIGINFO, ButtonFuncInfo, 0);
KOVRA_FIELD(TMOUSECONFIGINFO, VWheelButtonFuncInfo, 56400);
KOVRA_FIELD(TMOUSECONFIGINFO, HWheelButtonFuncInfo, 63920);
KOVRA_FIELD(TMOUSECONFIGINFO, VWheelType, 71440);
KOVRA_FIELD(TMOUSECONFIGINFO, HWheelType, 71442);
KOVRA_FIELD(TMOUSECONFIGINFO, VWheelSpeed, 71444);
KOVRA_FIELD(TMOUSECONFIGINFO, HWheelSpeed, 71446);
KOVRA_FIELD(TMOUSECONFIGINFO, DoubleClickSpeed, 71448);
KOVRA_FIELD(TMOUSECONFIGINFO, PointerSpeed, 71450);
KOVRA_FIELD(TMOUSECONFIGINFO, PointerAcceleration, 71452);
KOVRA_FIELD(TMOUSECONFIGINFO, UseSystemPointerSpeedSetting, 71454);
KOVRA_FIELD(TMOUSECONFIGINFO, ReportRate, 71456);
KOVRA_FIELD(TMOUSECONFIGINFO, Padding1, 71458);
KOVRA_FIELD(TMOUSECONFIGINFO, CurrentCPIIndex, 71460);
KOVRA_FIELD(TMOUSECONFIGINFO, CurrentCPIX, 71464);
KOVRA_FIELD(TMOUSECONFIGINFO, CurrentCPIY, 71466);
KOVRA_FIELD(TMOUSECONFIGINFO, MinCPI, 71468);
KOVRA_FIELD(TMOUSECONFIGINFO, MaxCPI, 71470);
KOVRA_FIELD(TMOUSECONFIGINFO, UseDiffentXY, 71472);
KOVRA_FIELD(TMOUSECONFIGINFO, UseCPIOnScreenFlyShow, 71494);
KOVRA_FIELD(TMOUSECONFIGINFO, CPIState, 71496);
KOVRA_FIELD(TMOUSECONFIGINFO, CPILevel, 71562);
KOVRA_FIELD(TMOUSECONFIGINFO, AutoSwitchProfileWhenAppRun, 71564);
KOVRA_FIELD(TMOUSECONFIGINFO, ApplicationList, 71566);
KOVRA_FIELD(TMOUSECONFIGINFO, LEDConfig, 81826);
KOVRA_FIELD(TMOUSECONFIGINFO, Sensorlift, 81832);
KOVRA_FIELD(TMOUSECONFIGINFO, Padding2, 81833);
KOVRA_FIELD(TMOUSECONFIGINFO, ButtonCount, 81836);
KOVRA_FIELD(TMOUSECONFIGINFO, ProfilePath, 81840);
KOVRA_FIELD(TMOUSECONFIGINFO, MacroPath, 82866);

KOVRA_SIZE(TMouseProfileInfoEx, 109472);
KOVRA_FIELD(TMouseProfileInfoEx, ProfileHeader, 0);
KOVRA_FIELD(TMouseProfileInfoEx, FunctionList, 56);
KOVRA_FIELD(TMouseProfileInfoEx, ConfigInfo, 856);
KOVRA_FIELD(TMouseProfileInfoEx, HWheelFunctionList, 84748);
KOVRA_FIELD(TMouseProfileInfoEx, VWheelFunctionList, 85548);
KOVRA_FIELD(TMouseProfileInfoEx, MacroKeyInfoList, 86348);
KOVRA_FIELD(TMouseProfileInfoEx, MacroInfoToDevice, 104832);
KOVRA_FIELD(TMouseProfileInfoEx, OtherConfig, 109236);
KOVRA_FIELD(TMouseProfileInfoEx, ReservedData, 109252);

KOVRA_SIZE(TGAMESETINFO, 6190);
KOVRA_FIELD(TGAMESETINFO, nGameSetState, 0);
KOVRA_FIELD(TGAMESETINFO, GameSetText, 2);
KOVRA_FIELD(TGAMESETINFO, nGameSetFlag, 6188);
KOVRA_FIELD(TGAMESETINFO, Padding1, 6189);

KOVRA_SIZE(TALLPROFILESETTINGINFO, 31176);
KOVRA_FIELD(TALLPROFILESETTINGINFO, Allgameset, 0);
KOVRA_FIELD(TALLPROFILESETTINGINFO, CurrentProfileIndex, 30950);
KOVRA_FIELD(TALLPROFILESETTINGINFO, CurrentLanguage, 30952);
KOVRA_FIELD(TALLPROFILESETTINGINFO, Padding1, 30953);
KOVRA_FIELD(TALLPROFILESETTINGINFO, ReservedData, 30956);

#undef KOVRA_FIELD
#undef KOVRA_SIZE

// ---- Built-in function tables ----------------------------------------------------------------
// The ready-made "Basic", "Advanced" and "Media" functions of the configurator's menu, built in
// memory on first use and kept until the program ends. GUI thread only.

inline constexpr int BuiltInTableRows = 50;

// Function indices of the ready-made groups; a getter's Index is the function index minus these.
inline constexpr int32_t BasicFunctionFirst = 801;
inline constexpr int32_t AdvancedFunctionFirst = 901;
inline constexpr int32_t MediaFunctionFirst = 1001;

// Ctrl+key editing shortcuts (rows 0..7), window commands (rows 0..5) and media keys named by
// consumer-page HID code (rows 0..7); the rest of the 50 rows are zero. Empty until built.
extern std::vector<TCOMBOKEYINFO> BasicComboKeys;
extern std::vector<TCOMBOKEYINFO> AdvancedComboKeys;
extern std::vector<THID_CODE_INFO> MediaHIDKeys;

void BuildComboKeyTables();
void BuildHIDKeyTables();  // builds the key table first when needed

// Copy row Index into Info, building the table first when needed; an Index outside the 50 rows
// leaves Info unchanged.
void GetBasicComboKey(int32_t Index, TCOMBOKEYINFO& Info);
void GetAdvancedComboKey(int32_t Index, TCOMBOKEYINFO& Info);
void GetMediaHIDKey(int32_t Index, THID_CODE_INFO& Info);

// Every function index of the catalogue with its position (the row number).
struct TFunctionIndexEntry {
  int32_t FunctionIndex;
  int32_t Position;
};
inline constexpr TFunctionIndexEntry FunctionIndexTable[35] = {
    {1, 0},     {2, 1},     {3, 2},     {4, 3},     {5, 4},     {6, 5},     {7, 6},
    {801, 7},   {802, 8},   {803, 9},   {804, 10},  {805, 11},  {806, 12},  {807, 13},
    {808, 14},  {901, 15},  {902, 16},  {903, 17},  {904, 18},  {905, 19},  {906, 20},
    {1001, 21}, {1002, 22}, {1003, 23}, {1004, 24}, {1005, 25}, {1006, 26}, {1007, 27},
    {11, 28},   {12, 29},   {13, 30},   {14, 31},   {15, 32},   {16, 33},   {17, 34},
};

// The device function code stored in nDeviceFunction, by row (a function index's position).
struct TDeviceFunctionEntry {
  int32_t Row;
  int32_t DeviceFunction;
};
inline constexpr TDeviceFunctionEntry DeviceFunctionTable[34] = {
    {0, 1},   {1, 2},   {2, 3},   {3, 5},   {4, 4},   {5, 7},   {6, 6},   {7, 11},  {8, 12},
    {9, 16},  {10, 15}, {11, 15}, {12, 15}, {13, 15}, {14, 15}, {15, 15}, {16, 15}, {17, 15},
    {18, 15}, {19, 15}, {20, 15}, {21, 15}, {22, 15}, {23, 15}, {24, 15}, {25, 14}, {26, 14},
    {27, 14}, {28, 14}, {29, 14}, {30, 14}, {31, 14}, {32, 17}, {33, 14},
};

}  // namespace kovra
