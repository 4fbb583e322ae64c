#pragma once
// Enumerations shared with the main program. The numeric values are stored
// in settings files and passed on command lines, so the order is fixed.
#include <cstdint>
#include <initializer_list>

enum TDownMode { dmNone, dmPowerOff, dmShutdown, dmLogOff, dmRestart, dmIdleOff, dmHybrid };
enum TSuspendMode { smNone, smStandby, smHibernate };
enum TIniLoc { ilNormal, ilRegistry, ilCommand };
enum TWindowAction { waDefPos, waChangeSize, waToolTips };

// A set of enumeration values of at most 32 members, stored as a bit mask
// (bit n stands for the value n).
template <typename E>
class TEnumSet {
public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> values) {
    for (E v : values) Include(v);
  }
  static constexpr TEnumSet FromMask(uint32_t mask) {
    TEnumSet s;
    s.FMask = mask;
    return s;
  }
  constexpr uint32_t Mask() const { return FMask; }
  constexpr bool Contains(E v) const { return (FMask & Bit(v)) != 0; }
  constexpr void Include(E v) { FMask |= Bit(v); }
  constexpr void Exclude(E v) { FMask &= ~Bit(v); }
  constexpr bool Empty() const { return FMask == 0; }
  constexpr bool operator==(const TEnumSet&) const = default;

private:
  static constexpr uint32_t Bit(E v) { return uint32_t{1} << static_cast<unsigned>(v); }
  uint32_t FMask = 0;
};

using TWindowActions = TEnumSet<TWindowAction>;
