// Starting a program from the monitor's GUI thread must not hold that thread: it answers the
// system's low-level hooks.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/os/Shell.h"

namespace {

TEST(WorkerShellTest, StartsOnAWorkerWithItsOwnCopiesAndReturnsAtOnce) {
  std::mutex lock;
  std::condition_variable changed;
  bool callerWentOn = false;
  bool done = false;
  bool ranAfterCallerWentOn = false;
  std::string file, directory;
  std::thread::id worker;

  os::TWorkerShell shell([&](const std::string& AFile, const std::string& ADirectory) {
    std::unique_lock guard(lock);
    // A shell that takes its time: it answers only once the caller has gone on.
    ranAfterCallerWentOn = changed.wait_for(guard, std::chrono::seconds(10), [&] { return callerWentOn; });
    file = AFile;
    directory = ADirectory;
    worker = std::this_thread::get_id();
    done = true;
    changed.notify_all();
  });
  {
    // The caller's strings are gone before the worker reads them.
    std::string path = "C:\\Tools\\slow start.exe";
    std::string folder = "C:\\Tools\\";
    EXPECT_TRUE(shell.ShellOpen(path, folder));
    path.assign(64, 'x');
    folder.clear();
  }
  std::unique_lock guard(lock);
  callerWentOn = true;
  changed.notify_all();
  ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(10), [&] { return done; }));
  EXPECT_TRUE(ranAfterCallerWentOn);
  EXPECT_EQ(file, "C:\\Tools\\slow start.exe");
  EXPECT_EQ(directory, "C:\\Tools\\");
  EXPECT_NE(worker, std::this_thread::get_id());
}

}  // namespace
