#pragma once
// The system's dialogs for choosing a file to open or a name to save under: a profile to import
// or export, a program to give a profile to. Behind an interface so that tests answer them (a
// modal dialog in a test would wait for a user who never comes).
#include <cstdint>
#include <string>
#include <vector>

namespace os {

struct TFileDialogOptions {
  uintptr_t Owner = 0;  // the window the dialog is modal to; 0: none
  std::string Title;    // "": the system's own ("Open", "Save As")
  // One filter entry: its name as the user reads it ("Mouse profiles") and the patterns it lets
  // through ({"*.kxprofile"}). No patterns: every file is shown.
  std::string FilterName;
  std::vector<std::string> Patterns;
  // Added to a typed name that has no extension, without the dot ("kxprofile"); "": none.
  std::string DefaultExtension;
  std::string FileName;  // the name the dialog starts with; "": none
  std::string Folder;    // the folder the dialog starts in; "": the system's choice
};

class IFileDialogs {
 public:
  virtual ~IFileDialogs() = default;
  // Asks for an existing file. True with its full path in APath; false when the user cancelled
  // or the dialog could not be shown, and APath is left as it was. A shortcut chosen gives the
  // file it points to.
  virtual bool OpenFile(const TFileDialogOptions& AOptions, std::string& APath) = 0;
  // Asks for a name to save under, in an existing folder; the dialog itself asks before an
  // existing file is chosen. Results as for OpenFile.
  virtual bool SaveFile(const TFileDialogOptions& AOptions, std::string& APath) = 0;
};

// The filter the system's dialogs take, as UTF-8: a display text and its patterns, each ended by
// a zero character, and one more zero to end the list: "Mouse profiles (*.kxprofile)\0*.kxprofile
// \0\0". Patterns are joined with ';'. Empty patterns and those holding ';' or a zero character
// (which would break the list apart) are left out, as are zero characters in the name; no name
// shows the patterns alone. No patterns left: "" (the dialogs then show every file).
std::string FileDialogFilter(const TFileDialogOptions& AOptions);

}  // namespace os
