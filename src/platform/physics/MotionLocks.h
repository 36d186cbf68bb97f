// Per-axis motion locks of a rigid body: which world axes it may not move along or turn about.
#pragma once
#include <cstdint>

namespace sky {

/// Bit set of locked axes; velocities on locked axes are held at zero.
enum class MotionLocks : uint8_t {
  None = 0,
  PositionX = 1 << 0,
  PositionY = 1 << 1,
  PositionZ = 1 << 2,
  RotationX = 1 << 3,
  RotationY = 1 << 4,
  RotationZ = 1 << 5,
  Position = PositionX | PositionY | PositionZ,
  Rotation = RotationX | RotationY | RotationZ,
  All = Position | Rotation,
};

/// Content may hold any combination of the locks.
constexpr bool enumIsBitSet(MotionLocks) { return true; }

constexpr MotionLocks operator|(MotionLocks a, MotionLocks b) {
  return static_cast<MotionLocks>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr MotionLocks operator&(MotionLocks a, MotionLocks b) {
  return static_cast<MotionLocks>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr MotionLocks operator~(MotionLocks a) {
  return static_cast<MotionLocks>(~static_cast<uint8_t>(a) & static_cast<uint8_t>(MotionLocks::All));
}
/// True when every axis of `which` is locked in `locks`.
constexpr bool locked(MotionLocks locks, MotionLocks which) { return (locks & which) == which; }

}  // namespace sky
