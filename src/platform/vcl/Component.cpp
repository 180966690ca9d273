#include "platform/vcl/Component.h"

namespace vcl {

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {}

TComponent::~TComponent() { DestroyComponents(); }

void TComponent::DestroyComponents() {
  // Later components may refer to earlier ones: release them in reverse order.
  while (!FOwned.empty()) {
    FComponents.pop_back();
    FOwned.pop_back();
  }
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
  for (TComponent* c : FComponents)
    if (c->Name == AName) return c;
  return nullptr;
}

}  // namespace vcl
