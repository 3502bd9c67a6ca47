#pragma once

#include <cstdint>

// What the offscreen renderer's own graphics-thread work costs per picture
// pixel, learnt from its passes: the drawing into the sheet, and the staging
// and reading back, through which each drawn pixel goes once each. Graphics
// thread only.
class DrawCost {
public:
	// A pass that drew `pixels` in `ns`.
	void drawn(uint64_t ns, uint64_t pixels);
	// A pass that staged and read back `pixels` in `ns` between them.
	void readBack(uint64_t ns, uint64_t pixels);

	// How many pixels' drawing, staging and reading back are expected to fit in
	// `budgetNs`; unlimited until a drawing has been measured.
	uint64_t pixelsWithin(uint64_t budgetNs) const;

	void reset() { *this = DrawCost(); }

private:
	double drawNsPerPixel = 0;
	double readNsPerPixel = 0;
	bool drawMeasured = false;
	bool readMeasured = false;
};
