// The sediment-bound overland kernels against hand-computed cases: the
// water-sediment split, pickup from the mixing layer, movement across faces
// (mass kept), deposition, sand classes and dry cells.
#include <gtest/gtest.h>

#include <vector>

#include "transport/sed_contam_kernels.h"

namespace {

// A row of `cells` cells of 10 m and two classes (1 fine, 2 sand) at 0.1 m depth.
struct sed_row {
  int cells;
  std::vector<int> right, left, below, above;
  std::vector<double> depth, porosity, fine_fraction, soil1, factor1, sed_mass, diss_frac, soil_source, out;
  std::vector<std::vector<double>> ero, dep, qsx, qsy, susp, sconc, conc, frac;
  std::vector<double*> p_ero, p_dep, p_qsx, p_qsy, p_susp, p_sconc, p_conc, p_frac;
  unsigned char fine[3] = {0, 1, 0};
  double density[3] = {0, 2.65e6, 2.65e6};
  explicit sed_row(int n) : cells(n) {
    for (auto* v : {&right, &left, &below, &above}) v->assign(n + 1, 0);
    for (int i = 1; i <= n; ++i) {
      if (i < n) right[i] = i + 1;
      if (i > 1) left[i] = i - 1;
    }
    depth.assign(n + 1, 0.1);
    porosity.assign(n + 1, 0.4);
    for (auto* v : {&fine_fraction, &soil1, &factor1, &sed_mass, &diss_frac, &soil_source, &out}) v->assign(n + 1, 0.0);
    for (auto* t : {&ero, &dep, &qsx, &qsy, &susp, &sconc, &conc, &frac})
      t->assign(n + 1, std::vector<double>(3, 0.0));
  }
  sed_contam_view view(double kd) {
    const auto ptrs = [](std::vector<std::vector<double>>& t, std::vector<double*>& p) {
      p.clear();
      for (auto& r : t) p.push_back(r.data());
      return p.data();
    };
    sed_contam_view v;
    v.cells = cells;
    v.classes = 2;
    v.dx = 10.0;
    v.mixing_cm = 10.0;
    v.rightcon = right.data(), v.leftcon = left.data(), v.belowcon = below.data(), v.abovecon = above.data();
    v.depth = depth.data();
    v.porosity = porosity.data();
    v.fine = fine;
    v.particle_density = density;
    v.eroded = ptrs(ero, p_ero), v.deposited = ptrs(dep, p_dep);
    v.qsx = ptrs(qsx, p_qsx), v.qsy = ptrs(qsy, p_qsy), v.susp = ptrs(susp, p_susp);
    v.fine_fraction = fine_fraction.data();
    v.ov_sed_conc = ptrs(sconc, p_sconc);
    v.soil_mass_1 = soil1.data();
    v.diss_factor_1 = factor1.data();
    v.partition_coef = kd;
    v.sed_mass = sed_mass.data();
    v.conc = ptrs(conc, p_conc), v.frac = ptrs(frac, p_frac);
    v.diss_frac = diss_frac.data();
    v.soil_source = soil_source.data();
    v.out = out.data();
    return v;
  }
};

TEST(SedContamKernels, PartitionByHand) {
  // 0.001 m3 of fines in 10 m3 of water: 265 g/m3; Kd 1000 L/kg = 1e-3 m3/g,
  // attached fraction 0.265 / 1.265. The sand class carries nothing.
  sed_row r(1);
  r.sed_mass[1] = 10.0;
  r.susp[1] = {0.0, 0.001, 0.004};
  const sed_contam_view v = r.view(1000.0);
  partition_ov_contam(v, v.susp);
  const double f = 0.265 / 1.265;
  EXPECT_NEAR(r.sconc[1][1], 265.0, 1e-9);
  EXPECT_NEAR(r.sconc[1][0], 265.0, 1e-9);  // fines only
  EXPECT_NEAR(r.frac[1][1], f, 1e-12);
  EXPECT_EQ(r.frac[1][2], 0.0);
  EXPECT_NEAR(r.conc[1][1], f * 10.0 / 0.001, 1e-6);
  EXPECT_EQ(r.conc[1][2], 0.0);
  EXPECT_NEAR(r.diss_frac[1], 1.0 - f, 1e-12);

  // A dry cell has no water to dissolve into: its whole mass is sorbed to
  // its fines (10 g on 0.5 m3), none to the sand, so it settles with them.
  r.depth[1] = 0.0;
  r.susp[1][1] = 0.5;
  partition_ov_contam(r.view(1000.0), v.susp);
  EXPECT_EQ(r.sconc[1][0], 0.0);
  EXPECT_DOUBLE_EQ(r.frac[1][1], 1.0);
  EXPECT_EQ(r.frac[1][2], 0.0);
  EXPECT_DOUBLE_EQ(r.conc[1][1], 20.0);
  EXPECT_EQ(r.conc[1][2], 0.0);
  EXPECT_EQ(r.diss_frac[1], 0.0);
}

TEST(SedContamKernels, PickupAndDepositionByPartitionCoefficient) {
  // Mixing layer: 100 g, a quarter dissolved, fines half the soil, 10 cm over
  // 100 m2 at porosity 0.4: 3 m3 of fines, 25 g sorbed per m3; 0.02 m3 of
  // fines eroded lifts 0.5 g. Sand erodes too but lifts nothing.
  struct row {
    double kd;
    double attached;  // fraction of the lifted mass that settles back with the deposit
  };
  for (const row& c : {row{0.0, 0.0}, row{1e9, 1.0}}) {
    sed_row r(1);
    r.soil1[1] = 100.0;
    r.factor1[1] = 0.25;
    r.fine_fraction[1] = 0.5;
    r.ero[1] = {0.0, 0.02, 0.03};
    r.dep[1] = {0.0, 0.02, 0.0};  // every lifted fine settles again
    update_soil_sed_contam(r.view(c.kd));
    // Lifted 0.5 g, returned what is attached; the mass is kept.
    EXPECT_NEAR(r.soil_source[1], -0.5 + 0.5 * c.attached, 1e-6) << c.kd;
    EXPECT_NEAR(r.sed_mass[1], 0.5 * (1.0 - c.attached), 1e-6) << c.kd;
    EXPECT_NEAR(r.sed_mass[1] + r.soil_source[1], 0.0, 1e-12);
    EXPECT_NEAR(r.susp[1][1], 0.0, 1e-15);
    EXPECT_NEAR(r.susp[1][2], 0.03, 1e-15);
    // Every fine settled: the water holds none, what stays is dissolved.
    EXPECT_NEAR(r.diss_frac[1], 1.0, 1e-12) << c.kd;
  }
}

TEST(SedContamKernels, LiftedFinesTakeTheirShareOfTheLayerAndNoMore) {
  // The layer above: 3 m3 of fines holding 75 g sorbed (25 g/m3). Fines lift
  // their volume's share, up to all 75 g once they lift the layer's 3 m3;
  // what the layer has already lost to the sediment since the soil's last
  // step (soil_mass_1 counts it) is not there to lift.
  struct row {
    double held, eroded, lifted;
  };
  for (const row& c : {row{100.0, 0.02, 0.5}, row{100.0, 3.0, 75.0}, row{100.0, 6.0, 75.0}, row{40.0, 6.0, 30.0},
                       row{0.0, 6.0, 0.0}}) {
    sed_row r(1);
    r.soil1[1] = c.held;
    r.factor1[1] = 0.25;
    r.fine_fraction[1] = 0.5;
    r.ero[1] = {0.0, c.eroded, 0.0};
    update_soil_sed_contam(r.view(0.0));
    EXPECT_NEAR(r.soil_source[1], -c.lifted, 1e-9) << c.held << " " << c.eroded;
    EXPECT_NEAR(r.sed_mass[1], c.lifted, 1e-9) << c.held << " " << c.eroded;
  }
  const mixing_layer_fines layer = mixing_layer_sorbed(100.0, 0.25, 0.5, 10.0, 10.0, 0.4);
  EXPECT_DOUBLE_EQ(layer.solids, 3.0);
  EXPECT_DOUBLE_EQ(layer.sorbed_per_m3, 25.0);
  EXPECT_EQ(mixing_layer_sorbed(100.0, 0.25, 0.0, 10.0, 10.0, 0.4).sorbed_per_m3, 0.0);  // no fines
  EXPECT_EQ(mixing_layer_sorbed(-5.0, 0.25, 0.5, 10.0, 10.0, 0.4).sorbed_per_m3, 0.0);
}

TEST(SedContamKernels, MovementKeepsMassAndOutletTakesItsShare) {
  // Three cells; 0.001 m3 of fines moves from cell 1 into cell 2 and 0.0005
  // back from cell 3 into cell 2. Everything attached (large Kd).
  sed_row r(3);
  for (int i = 1; i <= 3; ++i) {
    r.susp[i] = {0.002, 0.002, 0.0};
    r.sed_mass[i] = 4.0 * i;
  }
  r.qsx[1][1] = -0.001;  // out of cell 1 through its next-column face
  r.qsx[2][1] = 0.0005;  // into cell 2 through its next-column face
  double outlet_volume[3] = {0.0, 0.001, 0.0};
  sed_contam_view v = r.view(1e12);
  v.outlet = 3;
  v.outlet_volume = outlet_volume;
  update_soil_sed_contam(v);
  // Per m3 of fines after the first split: 2000, 4000, 6000 g/m3 (attached ~1).
  EXPECT_NEAR(r.sed_mass[1], 4.0 - 2.0, 1e-6);
  EXPECT_NEAR(r.sed_mass[2], 8.0 + 2.0 + 3.0, 1e-6);
  // Cell 3 gave 3 g to cell 2, then the outlet takes 0.001 m3 at its new
  // concentration (9 g in 0.0015 m3).
  EXPECT_NEAR(r.out[3], 9.0 / 0.0015 * 0.001, 1e-6);
  EXPECT_NEAR(r.sed_mass[1] + r.sed_mass[2] + r.sed_mass[3] + r.out[3], 24.0, 1e-9);
  EXPECT_NEAR(r.susp[2][1], 0.0035, 1e-15);
  EXPECT_NEAR(r.susp[2][0], 0.0035, 1e-15);
}

TEST(SedContamKernels, SedimentPassingThroughACellCarriesWhatTheCellHeldAndReceived) {
  // Cell 1 holds 0.002 m3 of clean fines and sends them into cell 2, which
  // holds 0.001 m3 carrying 4 g and sends 0.002 m3 on to cell 3, and cell 3
  // lays 0.001 m3 down: more passes through cell 2 than it ever held at once.
  // Cell 2 sends at the concentration of all that passed through it (4 g in
  // 0.003 m3); nothing goes negative and no mass is made.
  sed_row r(3);
  r.susp[1] = {0.002, 0.002, 0.0};
  r.susp[2] = {0.001, 0.001, 0.0};
  r.sed_mass[2] = 4.0;
  r.qsx[1][1] = -0.002;
  r.qsx[2][1] = -0.002;
  r.dep[3] = {0.001, 0.001, 0.0};
  update_soil_sed_contam(r.view(1e12));
  EXPECT_NEAR(r.sed_mass[1], 0.0, 1e-12);
  EXPECT_NEAR(r.sed_mass[2], 4.0 / 3.0, 1e-6);
  // Cell 3 took 8/3 g in 0.002 m3 and laid half of it down.
  EXPECT_NEAR(r.soil_source[3], 4.0 / 3.0, 1e-6);
  EXPECT_NEAR(r.sed_mass[3], 4.0 / 3.0, 1e-6);
  EXPECT_NEAR(r.sed_mass[1] + r.sed_mass[2] + r.sed_mass[3] + r.soil_source[3], 4.0, 1e-9);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(r.susp[i][1], i == 1 ? 0.0 : 0.001, 1e-15) << i;
}

TEST(SedContamKernels, LakeNeighbourTradesWithTheLake) {
  // Cell 2 lies in lake 1 whose suspended fines carry 500 g/m3: cell 1 sends
  // 0.001 m3 into it and the lake sends 0.002 m3 back through cell 1's face.
  sed_row r(2);
  unsigned char lake[3] = {0, 0, 1};
  int lake_of[3] = {0, 0, 1};
  std::vector<double> lake_row = {0.0, 500.0, 0.0};
  double* lake_table[2] = {nullptr, lake_row.data()};
  double lake_source[2] = {0.0, 0.0};
  r.susp[1] = {0.004, 0.004, 0.0};
  r.sed_mass[1] = 8.0;
  r.qsx[1][1] = 0.002 - 0.001;  // net into cell 1
  sed_contam_view v = r.view(1e12);
  v.lake = lake;
  v.lake_of = lake_of;
  v.lake_sed_conc = lake_table;
  v.lake_source = lake_source;
  v.num_lakes = 1;
  update_soil_sed_contam(v);
  // Net 0.001 m3 from the lake at the lake's concentration.
  EXPECT_NEAR(r.sed_mass[1], 8.0 + 0.5, 1e-6);
  EXPECT_NEAR(lake_source[1], -0.5, 1e-9);
  EXPECT_EQ(r.sed_mass[2], 0.0);  // the lake cell is not worked
}

}  // namespace
