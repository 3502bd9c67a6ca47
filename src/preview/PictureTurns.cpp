/*
 * Filters the candidates to those due, sorts their indices and cuts the list at the pixel budget;
 * no state is kept between calls, so waiting times come in with the candidates.
 */
#include "preview/PictureTurns.hpp"

#include <algorithm>

namespace {

bool due(const PictureTurns::Candidate &candidate, int period)
{
	if (candidate.pixels.isEmpty())
		return false;
	return candidate.fresh || period <= 1 || candidate.onTurn || candidate.waited > static_cast<uint64_t>(period);
}

} // namespace

std::vector<size_t> PictureTurns::choose(const std::vector<Candidate> &candidates, int period, uint64_t budgetPixels)
{
	std::vector<size_t> order;
	for (size_t i = 0; i < candidates.size(); ++i)
		if (due(candidates[i], period))
			order.push_back(i);
	std::stable_sort(order.begin(), order.end(), [&candidates](size_t a, size_t b) {
		const Candidate &first = candidates[a];
		const Candidate &second = candidates[b];
		if (first.fresh != second.fresh)
			return first.fresh;
		return first.waited > second.waited;
	});

	uint64_t spent = 0;
	size_t taken = 0;
	for (size_t i : order) {
		const Candidate &candidate = candidates[i];
		const uint64_t pixels = pixelsOf(candidate.pixels);
		// Testing spent first keeps the subtraction from wrapping. Fresh pictures may overspend:
		// with a budget of 100, fresh ones of 80 and 60 bring spent to 140, and the next picture
		// that is not fresh ends the list.
		const bool within = spent <= budgetPixels && pixels <= budgetPixels - spent;
		if (!candidate.fresh && taken > 0 && !within)
			break;
		spent += pixels;
		++taken;
	}
	order.resize(taken);
	return order;
}
