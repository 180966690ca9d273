// The cost of a pointer move to the system and every low-level hook in it: sends COUNT small
// relative moves, one at a time, and prints the mean time a move takes to be delivered. Under
// Wine the sender waits while each low-level mouse hook answers, so what a hook costs a move
// shows here; run it with and without a program under test to see that program's share.
//
//   kxmoves.exe [COUNT]      prints "moves N mean-us M"
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
  if (count <= 0) return 2;
  LARGE_INTEGER freq, start, end;
  QueryPerformanceFrequency(&freq);
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = MOUSEEVENTF_MOVE;
  // A few moves first: the first ones pay for setting up the path.
  for (int i = 0; i < 20; ++i) {
    input.mi.dx = (i & 1) ? 1 : -1;
    SendInput(1, &input, sizeof input);
  }
  QueryPerformanceCounter(&start);
  for (int i = 0; i < count; ++i) {
    // Back and forth by one pixel, so the pointer stays where it is.
    input.mi.dx = (i & 1) ? 1 : -1;
    if (SendInput(1, &input, sizeof input) != 1) return 3;
  }
  QueryPerformanceCounter(&end);
  const double us = (double)(end.QuadPart - start.QuadPart) * 1e6 / (double)freq.QuadPart / count;
  std::printf("moves %d mean-us %.2f\n", count, us);
  return 0;
}
