#pragma once
// What the system tells a resident program about input and the session, apart from its hooks:
// raw input as the devices report it (before any low-level hook could swallow or miss it), the
// foreground window changing, the session being locked, unlocked or reconnected, and the
// machine resuming from sleep. Everything is delivered on the thread that started the watch,
// from its message retrieval; nothing is called from inside the system.
#include <cstdint>
#include <functional>

namespace os {

enum class TInputKind : uint8_t { Keyboard = 0, Mouse = 1 };

// The transitions a raw mouse report carries (the system's RI_MOUSE_* bits).
namespace rawbutton {
inline constexpr uint16_t LeftDown = 0x0001;
inline constexpr uint16_t LeftUp = 0x0002;
inline constexpr uint16_t RightDown = 0x0004;
inline constexpr uint16_t RightUp = 0x0008;
inline constexpr uint16_t MiddleDown = 0x0010;
inline constexpr uint16_t MiddleUp = 0x0020;
inline constexpr uint16_t X1Down = 0x0040;
inline constexpr uint16_t X1Up = 0x0080;
inline constexpr uint16_t X2Down = 0x0100;
inline constexpr uint16_t X2Up = 0x0200;
}  // namespace rawbutton

struct TRawInput {
  TInputKind Kind = TInputKind::Mouse;
  uint32_t Time = 0;         // the system's millisecond counter when the input came
  uint16_t ButtonFlags = 0;  // mouse: rawbutton transitions (0 for a move or a wheel turn)
  uint16_t VirtualKey = 0;   // keyboard
  bool KeyUp = false;        // keyboard
};

enum class TSessionEvent : uint8_t { Foreground, Locked, Unlocked, Reconnected, Resumed };

class ISystemWatch {
 public:
  using TOnInput = std::function<void(const TRawInput& AInput)>;
  using TOnSession = std::function<void(TSessionEvent AEvent)>;
  virtual ~ISystemWatch() = default;
  // Starts the session notifications (foreground, lock, resume) to the two handlers; raw input
  // comes only once asked for with WatchInput. False when the system gave no way to listen.
  virtual bool Start(TOnInput AOnInput, TOnSession AOnSession) = 0;
  // Ends every notification; no handler runs afterwards.
  virtual void Stop() = 0;
  // Which kinds of raw input to receive from now on, in the background too. False when the
  // system refused (the kinds asked for are then not delivered).
  virtual bool WatchInput(bool AKeyboard, bool AMouse) = 0;
  // The system's millisecond counter, the clock raw input and hook events are stamped with.
  virtual uint32_t Now() = 0;
};

}  // namespace os
