#pragma once
// What the emulated PC asks of the host it is bound to at link time: the terminal host for the
// program, the script host for tests and benchmarks. Each is implemented in one file.
#include <cstdint>

namespace quirtle {

// Set the host up before the main screen is drawn, and give everything back at the end.
void HostStart();
void HostStop();

// Shows video memory now if the host presents it (the terminal host rate-limits during work).
void HostPresent();

// Moves keys that have arrived into the keyboard buffer without waiting.
void HostPollKeyboard();

// The program is about to read a key: presents the screen, then returns once the keyboard
// buffer holds a key (at once when one is waiting already).
void HostWaitForKey();

// The time-of-day count of the PC: ticks since local midnight, below 1,573,040.
std::uint32_t HostTicks();

// Called by a wait that has nothing to do until the clock moves on: sleeps (or advances the
// virtual clock) until the next tick or until a key arrives.
void HostIdle();

// Sounds the console bell.
void HostBell();

// A failure code the host imposes on the next device write (0 for none); lets the script host
// stand in for a printer that times out or faults.
std::int16_t HostInjectedDeviceFailure();

}  // namespace quirtle
