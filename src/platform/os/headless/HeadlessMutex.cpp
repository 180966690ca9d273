#include "platform/os/Mutex.h"

// Without the system's named objects, names live in this process only: enough for the
// programs' start-up logic to run in tests, where a second "instance" is a second open.
#include <map>
#include <mutex>

namespace os {
namespace {

struct TNameTable {
  std::mutex Lock;
  std::map<std::string, int> Handles;  // open handles per name
};

TNameTable& Names() {
  static TNameTable table;
  return table;
}

}  // namespace

std::unique_ptr<TNamedMutex> TNamedMutex::OpenExisting(const std::string& AName) {
  TNameTable& t = Names();
  std::lock_guard<std::mutex> guard(t.Lock);
  auto it = t.Handles.find(AName);
  if (it == t.Handles.end()) return nullptr;
  ++it->second;
  return std::unique_ptr<TNamedMutex>(new TNamedMutex(AName, 1, true));
}

std::unique_ptr<TNamedMutex> TNamedMutex::Create(const std::string& AName, bool) {
  TNameTable& t = Names();
  std::lock_guard<std::mutex> guard(t.Lock);
  const bool existed = ++t.Handles[AName] > 1;
  return std::unique_ptr<TNamedMutex>(new TNamedMutex(AName, 1, existed));
}

TNamedMutex::~TNamedMutex() {
  TNameTable& t = Names();
  std::lock_guard<std::mutex> guard(t.Lock);
  auto it = t.Handles.find(FName);
  if (it != t.Handles.end() && --it->second <= 0) t.Handles.erase(it);
}

bool TNamedMutex::Release() { return true; }

}  // namespace os
