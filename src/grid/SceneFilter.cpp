/*
 * Filters the scene rows through two lists that mirror each other: `rows` gives the source row of
 * each shown row, `rowOfRow` the reverse. A new text or a changed hidden switch computes the whole
 * wanted list and hands it to setRows, which inserts or resets; a change in the model goes row by
 * row through followChangedRows. `rows` stays in ascending order throughout, since the binary
 * search and the subset test depend on it.
 */
#include "SceneFilter.hpp"
#include "SceneModel.hpp"

#include <algorithm>

SceneFilter::SceneFilter(SceneModel &scenes, QObject *parent) : QAbstractProxyModel(parent), scenes(scenes)
{
	setSourceModel(&scenes);
	rows = matchingRows();
	remap();
	// The model changes by a reset or by rows whose data changed, nothing else.
	connect(&scenes, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
	connect(&scenes, &QAbstractItemModel::modelReset, this, [this] {
		// Folded names are held by source row, and after a reset a row may be another scene, even
		// when the count is the same.
		foldedNames.clear();
		rows = matchingRows();
		remap();
		endResetModel();
	});
	connect(&scenes, &QAbstractItemModel::dataChanged, this,
		[this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
			followChangedRows(topLeft, bottomRight, roles);
		});
}

bool SceneFilter::shown(int sourceRow) const
{
	const SceneRow &row = scenes.scenes()[static_cast<size_t>(sourceRow)];
	return !row.hidden || showHidden || row.program || row.preview;
}

bool SceneFilter::matches(int sourceRow) const
{
	if (!shown(sourceRow))
		return false;
	if (text.isEmpty())
		return true;
	const std::vector<SceneRow> &names = scenes.scenes();
	// A differing size means the names are not folded yet. Folding them once here spares every
	// later keystroke the work.
	if (foldedNames.size() != names.size()) {
		foldedNames.clear();
		foldedNames.reserve(names.size());
		for (const SceneRow &row : names)
			foldedNames.push_back(row.name.toCaseFolded());
	}
	return foldedNames[static_cast<size_t>(sourceRow)].contains(folded);
}

std::vector<int> SceneFilter::matchingRows() const
{
	std::vector<int> matching;
	const int count = scenes.rowCount();
	// Without a text nearly every row is kept, so room for all is reserved; with one, the number
	// of matches is unknown.
	matching.reserve(static_cast<size_t>(text.isEmpty() ? count : 0));
	for (int row = 0; row < count; row++)
		if (matches(row))
			matching.push_back(row);
	return matching;
}

void SceneFilter::setShowHidden(bool show)
{
	if (show == showHidden)
		return;
	showHidden = show;
	setRows(matchingRows());
}

void SceneFilter::setFilterText(const QString &newText)
{
	if (newText == text)
		return;
	text = newText;
	folded = text.toCaseFolded();
	setRows(matchingRows());
}

// The map of source rows to rows is kept whole before each signal ends, as a
// view asks for indexes while it handles the signal.
void SceneFilter::remap()
{
	// With four source rows and `rows` holding 1 and 3, the map becomes -1, 0, -1, 1.
	rowOfRow.assign(static_cast<size_t>(scenes.rowCount()), -1);
	for (size_t row = 0; row < rows.size(); row++)
		rowOfRow[static_cast<size_t>(rows[row])] = static_cast<int>(row);
}

void SceneFilter::setRows(std::vector<int> newRows)
{
	if (newRows == rows)
		return;
	// Both lists ascend, as std::includes requires. If any present row is missing from the new
	// list, even when rows only leave, the whole change is one reset.
	if (!std::includes(newRows.begin(), newRows.end(), rows.begin(), rows.end())) {
		beginResetModel();
		rows = std::move(newRows);
		remap();
		endResetModel();
		return;
	}
	// Only rows coming back: each run of them inserted where it goes, the last run first.
	for (size_t end = newRows.size(); end > 0;) {
		// Going from 1, 4 to 0, 1, 2, 3, 4: row 4 is present and skipped, the run 2, 3 goes in at
		// place 1, row 1 is skipped, then 0 goes in at place 0. The map tells present from absent,
		// so it must match `rows` before each pass.
		if (rowOfRow[static_cast<size_t>(newRows[end - 1])] >= 0) {
			--end;
			continue;
		}
		size_t begin = end - 1;
		while (begin > 0 && rowOfRow[static_cast<size_t>(newRows[begin - 1])] < 0)
			--begin;
		const int at = placeOf(newRows[begin]);
		const int count = static_cast<int>(end - begin);
		beginInsertRows(QModelIndex(), at, at + count - 1);
		rows.insert(rows.begin() + at, newRows.begin() + static_cast<std::ptrdiff_t>(begin),
			    newRows.begin() + static_cast<std::ptrdiff_t>(end));
		remap();
		endInsertRows();
		end = begin;
	}
}

int SceneFilter::placeOf(int sourceRow) const
{
	return static_cast<int>(std::lower_bound(rows.begin(), rows.end(), sourceRow) - rows.begin());
}

// A row whose name or marks changed is filtered again, as it comes in or
// leaves; the others change in place.
void SceneFilter::followChangedRows(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
	if (topLeft.parent().isValid())
		return;
	// An empty role list means, by Qt's convention, that anything may have changed, the name
	// included.
	const bool named = roles.isEmpty() || roles.contains(Qt::DisplayRole);
	for (int source = topLeft.row(); source <= bottomRight.row(); source++) {
		// The folded name is renewed before matches() reads it below. If no names are folded yet
		// there is nothing to renew.
		if (named && static_cast<size_t>(source) < foldedNames.size())
			foldedNames[static_cast<size_t>(source)] =
				scenes.scenes()[static_cast<size_t>(source)].name.toCaseFolded();
		// The map still holds the state before this change; comparing it with a fresh match tells
		// whether the row stays, comes in or leaves.
		const int row = rowOfRow[static_cast<size_t>(source)];
		const bool inRows = row >= 0;
		const bool matching = matches(source);
		if (inRows && matching) {
			const QModelIndex changed = index(row, 0);
			emit dataChanged(changed, changed, roles);
		} else if (matching) {
			const int at = placeOf(source);
			beginInsertRows(QModelIndex(), at, at);
			rows.insert(rows.begin() + at, source);
			// Rows before the insertion keep their places, so the map is renewed only from there
			// on.
			for (size_t moved = static_cast<size_t>(at); moved < rows.size(); moved++)
				rowOfRow[static_cast<size_t>(rows[moved])] = static_cast<int>(moved);
			endInsertRows();
		} else if (inRows) {
			beginRemoveRows(QModelIndex(), row, row);
			rows.erase(rows.begin() + row);
			// If source row 3 leaves 1, 3, 5, its entry becomes -1 and the entry of row 5 drops
			// from 2 to 1.
			rowOfRow[static_cast<size_t>(source)] = -1;
			for (size_t moved = static_cast<size_t>(row); moved < rows.size(); moved++)
				rowOfRow[static_cast<size_t>(rows[moved])] = static_cast<int>(moved);
			endRemoveRows();
		}
	}
}

QModelIndex SceneFilter::index(int row, int column, const QModelIndex &parent) const
{
	if (parent.isValid() || column != 0 || row < 0 || row >= static_cast<int>(rows.size()))
		return QModelIndex();
	return createIndex(row, column);
}

QModelIndex SceneFilter::parent(const QModelIndex &) const
{
	return QModelIndex();
}

QModelIndex SceneFilter::sibling(int row, int column, const QModelIndex &) const
{
	// In a flat list a sibling depends on row and column alone, so the starting index is not
	// needed.
	return index(row, column);
}

int SceneFilter::rowCount(const QModelIndex &parent) const
{
	return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

int SceneFilter::columnCount(const QModelIndex &parent) const
{
	return parent.isValid() ? 0 : 1;
}

bool SceneFilter::hasChildren(const QModelIndex &parent) const
{
	return !parent.isValid() && !rows.empty();
}

QModelIndex SceneFilter::mapToSource(const QModelIndex &proxyIndex) const
{
	// Indexes of other models, or past the present rows, give an invalid index instead of reading
	// outside the list.
	if (!proxyIndex.isValid() || proxyIndex.model() != this || proxyIndex.row() >= static_cast<int>(rows.size()))
		return QModelIndex();
	return scenes.index(rows[static_cast<size_t>(proxyIndex.row())]);
}

QModelIndex SceneFilter::mapFromSource(const QModelIndex &sourceIndex) const
{
	if (!sourceIndex.isValid() || sourceIndex.model() != &scenes ||
	    sourceIndex.row() >= static_cast<int>(rowOfRow.size()))
		return QModelIndex();
	// A source row that is filtered out has -1 here and maps to an invalid index, which callers
	// must expect.
	const int row = rowOfRow[static_cast<size_t>(sourceIndex.row())];
	return row < 0 ? QModelIndex() : index(row, 0);
}
