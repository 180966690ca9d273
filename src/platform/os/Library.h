#pragma once
// Dynamic libraries. A library is always named by its full path: a bare name would go through
// the system's search order, where a planted file in the current folder could be picked up.
#include <string>

namespace os {

using TLibraryHandle = void*;

class ILibraryLoader {
 public:
  virtual ~ILibraryLoader() = default;
  // Loads the library at AFullPath; nullptr when it is missing, cannot be loaded, or the path
  // is not absolute.
  virtual TLibraryHandle Load(const std::string& AFullPath) = 0;
  // Address of an export; nullptr when the library has no export of that name.
  virtual void* GetProc(TLibraryHandle ALibrary, const char* AName) = 0;
  virtual void Free(TLibraryHandle ALibrary) = 0;
};

}  // namespace os
