#pragma once
// Message boxes of the system. Behind an interface so that a failure the user is told about can
// be observed by tests instead of blocking them on a modal window.
#include <cstdint>
#include <string>

namespace os {

// MessageBoxW flag values, handed through unchanged by the Win32 implementation.
namespace mbflags {
inline constexpr uint32_t Ok = 0x00000000;
inline constexpr uint32_t OkCancel = 0x00000001;
inline constexpr uint32_t YesNo = 0x00000004;
inline constexpr uint32_t IconError = 0x00000010;
inline constexpr uint32_t IconQuestion = 0x00000020;
inline constexpr uint32_t IconWarning = 0x00000030;
inline constexpr uint32_t IconInformation = 0x00000040;
}  // namespace mbflags

// Button results (IDOK, IDCANCEL, ...).
namespace mbresult {
inline constexpr int32_t Ok = 1;
inline constexpr int32_t Cancel = 2;
inline constexpr int32_t Yes = 6;
inline constexpr int32_t No = 7;
}  // namespace mbresult

class IMessageBox {
 public:
  virtual ~IMessageBox() = default;
  // Shows a modal box without an owner window and returns the button the user chose.
  virtual int32_t Show(const std::string& AText, const std::string& ACaption, uint32_t AFlags) = 0;
};

}  // namespace os
