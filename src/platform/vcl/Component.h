#pragma once
// Component ownership in the style the programs are written in: a component created with an
// owner is destroyed by that owner, children first in reverse order of creation.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vcl {

class TComponent {
 public:
  explicit TComponent(TComponent* AOwner = nullptr);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  // Creates a component owned by this one and returns it (the owner keeps it alive).
  template <class T, class... TArgs>
  T* Own(TArgs&&... AArgs) {
    auto object = std::make_unique<T>(this, std::forward<TArgs>(AArgs)...);
    T* raw = object.get();
    FOwned.push_back(std::move(object));
    FComponents.push_back(raw);
    return raw;
  }

  TComponent* Owner() const { return FOwner; }
  // The components this one owns, in creation order.
  const std::vector<TComponent*>& Components() const { return FComponents; }
  TComponent* FindComponent(const std::string& AName) const;
  // Destroys every owned component now, last created first.
  void DestroyComponents();

  virtual std::string ClassName() const { return "TComponent"; }
  // Forms answer true: the language pass registers them and walks each one from its root.
  virtual bool IsForm() const { return false; }

  // The texts a language pass translates. Components that show text return their fields.
  virtual std::string* CaptionText() { return nullptr; }
  virtual std::string* HintText() { return nullptr; }
  // Called after a language pass changed CaptionText or HintText, so the component can show it.
  virtual void TextChanged() {}

  std::string Name;
  int Tag = 0;

 private:
  TComponent* FOwner;
  std::vector<TComponent*> FComponents;
  std::vector<std::unique_ptr<TComponent>> FOwned;
};

}  // namespace vcl
