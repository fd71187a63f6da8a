// One stream slot of the nutrient parameters: which nodes a value reaches,
// the masses it gives and the slots that are refused.
#include <gtest/gtest.h>

#include "base/error_record.h"
#include "transport/vok_alloc.h"
#include "transport/vok_assign.h"

namespace {

// Three links of at most two nodes: a trapezoid (4), a lake link (32) and a
// break-point link overtaken by a lake (8 | 128), spacing 10, 20 and 30 m.
struct stream_fixture {
  array2d<double> area = new_2d_double(2, 3);
  array1d<double> spacing;
  array1d<int> nx, ltype;
  vok_streams s;
  stream_fixture() {
    alloc_1d_double(spacing, 3, "spacing");
    alloc_1d_int(nx, 3, "nx");
    alloc_1d_int(ltype, 3, "ltype");
    const int types[] = {0, 4, 32, 8 | 128};
    for (int i = 1; i <= 3; ++i) {
      nx[i] = 2;
      ltype[i] = types[i];
      spacing[i] = 10.0 * i;
      area[1][i] = 0.5;
      area[2][i] = 2.0;
    }
    alloc_vok_streams(s, 3, 2, &area, &spacing, 20.0, nullptr, nullptr, {});
    init_vok_streams(s, 3, &nx, &ltype, 1, nullptr, nullptr, 7.2);
    error_record.clear();
  }
  ~stream_fixture() { error_record.clear(); }
  vok_constituent& nh4() { return s.species[vok_nh4]; }
};

TEST(VokStreamSlot, UniformValueReachesSectionLinksOnly) {
  stream_fixture f;
  vok_stream_slot slot{.mode = 3, .name = "Ammonium (NH4+)", .value = 0.4};
  f.nh4().mass.at(2 + 2 * 3) = 9.0;  // a lake link's node keeps its mass
  ::testing::internal::CaptureStdout();
  assign_vok_stream_param(slot, f.s, f.nh4());
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("uniform parameters for the stream constituent Ammonium"),
            std::string::npos);
  struct row {
    int link, node;
    double conc, mass;
  };
  const row rows[] = {
      {1, 1, 0.4, 10.0 * 0.5 * 0.4}, {1, 2, 0.4, 10.0 * 2.0 * 0.4},
      {2, 1, 0.0, 0.0},              {2, 2, 0.0, 9.0},
      {3, 1, 0.4, 30.0 * 0.5 * 0.4}, {3, 2, 0.4, 30.0 * 2.0 * 0.4},
  };
  for (const row& r : rows) {
    EXPECT_DOUBLE_EQ(f.nh4().conc.at(r.node + r.link * 3), r.conc) << r.link << " " << r.node;
    EXPECT_DOUBLE_EQ(f.nh4().mass.at(r.node + r.link * 3), r.mass) << r.link << " " << r.node;
  }
  EXPECT_EQ(error_record.code, 0);

  // Concentrations only: the masses stay.
  slot.value = 1.0;
  slot.conc_only = true;
  ::testing::internal::CaptureStdout();
  assign_vok_stream_param(slot, f.s, f.nh4());
  ::testing::internal::GetCapturedStdout();
  EXPECT_DOUBLE_EQ(f.nh4().conc.at(1 + 3), 1.0);
  EXPECT_DOUBLE_EQ(f.nh4().mass.at(1 + 3), 2.0);
}

TEST(VokStreamSlot, TableConcentrationsGiveTheNodeMasses) {
  stream_fixture f;
  // The stream table wrote 3 g/m3 at link 1 node 2 and 1 g/m3 at link 3 node 1.
  f.nh4().conc.at(2 + 1 * 3) = 3.0;
  f.nh4().conc.at(1 + 3 * 3) = 1.0;
  ::testing::internal::CaptureStdout();
  assign_vok_stream_param({.mode = 2, .name = "Ammonium (NH4+)", .table_present = true}, f.s, f.nh4());
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("for the stream constituent Ammonium (NH4+) from the mapping"),
            std::string::npos);
  EXPECT_EQ(error_record.code, 0);
  EXPECT_DOUBLE_EQ(f.nh4().mass.at(2 + 1 * 3), 10.0 * 2.0 * 3.0);
  EXPECT_DOUBLE_EQ(f.nh4().mass.at(1 + 3 * 3), 30.0 * 0.5 * 1.0);
  EXPECT_DOUBLE_EQ(f.nh4().mass.at(1 + 1 * 3), 0.0);
}

TEST(VokStreamSlot, RefusedSlotsNameTheSpeciesOrTheFile) {
  stream_fixture f;
  assign_vok_stream_param({.mode = 2, .name = "Algae"}, f.s, f.s.species[vok_alg]);
  EXPECT_EQ(error_record.code, 120);
  EXPECT_EQ(error_message(error_record),
            "Error: Nutrient constituent to use mapping table for input value but no mapping table exists (Stream): "
            "Algae\n");

  error_record.clear();
  ::testing::internal::CaptureStdout();
  assign_vok_stream_param({.mode = 1, .name = "Algae", .map_name = "no_such_stream.map"}, f.s, f.s.species[vok_alg]);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(error_record.code, 80);
  EXPECT_NE(error_message(error_record).find("no_such_stream.map"), std::string::npos);
  EXPECT_NE(out.find("for the stream Algae constituent. \nGiven filename: no_such_stream.map"), std::string::npos);
  for (int e = 0; e <= 11; ++e) EXPECT_EQ(f.s.species[vok_alg].conc.at(e), 0.0);

  // A slot that is not given changes nothing and reports nothing.
  error_record.clear();
  assign_vok_stream_param({.mode = 0, .name = "Algae"}, f.s, f.s.species[vok_alg]);
  EXPECT_EQ(error_record.code, 0);
}

}  // namespace
