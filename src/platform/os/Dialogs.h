#pragma once
// Message boxes, behind an interface so tests can see what would have been shown (a modal box
// in a test would wait for a click that never comes).
#include <cstdint>
#include <string>

namespace os {

// Flags and results carry Win32's MB_ and ID numbers.
namespace mb {
inline constexpr uint32_t Ok = 0x00000000;
inline constexpr uint32_t OkCancel = 0x00000001;
inline constexpr uint32_t YesNo = 0x00000004;
inline constexpr uint32_t IconError = 0x00000010;
inline constexpr uint32_t IconQuestion = 0x00000020;
inline constexpr uint32_t IconWarning = 0x00000030;
inline constexpr uint32_t IconInformation = 0x00000040;
inline constexpr uint32_t SystemModal = 0x00001000;
inline constexpr uint32_t TopMost = 0x00040000;
}  // namespace mb

namespace idresult {
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
}  // namespace idresult

class IDialogs {
 public:
  virtual ~IDialogs() = default;
  // Shows a modal message box (no owner window) and returns the button pressed.
  virtual int ShowMessageBox(const std::string& AText, const std::string& ACaption, uint32_t AFlags) = 0;
};

}  // namespace os
