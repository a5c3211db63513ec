// What the tests of the land-use deadline dialogs share: a plot as the list holds it.
#pragma once

#include <cstdint>

#include "clock/settings/u_landrecord.h"
#include "common/datetime.h"

namespace kw::test {

inline HList Plot(const char* name, TDateTime date, uint32_t color = 0, const char* note = "") {
  HList h;
  h.Caption = name;
  h.LimitDate = date;
  h.CaptColor = color;
  h.SubText = note;
  return h;
}

}  // namespace kw::test
