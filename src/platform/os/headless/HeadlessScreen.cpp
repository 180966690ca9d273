// The screen of a build without a windowing system: one fixed work area.
#include "platform/os/Screen.h"

namespace os {
namespace {

class THeadlessScreen final : public IScreen {
 public:
  TRect WorkAreaAt(TPoint) override { return HeadlessWorkArea; }
};

}  // namespace

IScreen& SystemScreen() {
  static THeadlessScreen instance;
  return instance;
}

}  // namespace os
