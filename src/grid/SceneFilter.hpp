#pragma once

#include <QAbstractProxyModel>
#include <QString>

#include <vector>

class SceneModel;

// The rows of a SceneModel that are shown (not hidden in the panel, or hidden
// ones on request, or live) and whose name holds the filter's text, ignoring case
// (each character case-folded, as Qt's case-insensitive string search compares
// them), in the model's order; every row while the text is empty. A flat list
// of one column.
//
// A new text changes the rows in one step: when rows only come back, each run
// of them is inserted, and the rows that stay keep their indexes (and the
// view's current row its place); any other change resets the rows once, so
// that whoever holds an index of a row (the keyboard's tile) finds it again by
// its scene. The same rows for a new text change nothing.
//
// The filter follows its model: a reset resets it, and a row whose data
// changed comes in or leaves as its name matches or not, or changes in place.
class SceneFilter : public QAbstractProxyModel {
public:
	explicit SceneFilter(SceneModel &scenes, QObject *parent = nullptr);

	void setFilterText(const QString &text);
	const QString &filterText() const { return text; }
	// Whether rows hidden in the panel are among the rows; a row on program or
	// preview always is.
	void setShowHidden(bool show);
	bool showsHidden() const { return showHidden; }

	QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
	QModelIndex parent(const QModelIndex &child) const override;
	QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
	int rowCount(const QModelIndex &parent = QModelIndex()) const override;
	int columnCount(const QModelIndex &parent = QModelIndex()) const override;
	bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
	QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
	QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

private:
	bool matches(int sourceRow) const;
	bool shown(int sourceRow) const;
	std::vector<int> matchingRows() const;
	void setRows(std::vector<int> newRows);
	void remap();
	// The place among the rows where the source row is, or would be.
	int placeOf(int sourceRow) const;
	void followChangedRows(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);

	SceneModel &scenes;
	QString text;   // as typed
	QString folded; // case-folded
	bool showHidden = false;
	// The names case-folded, once a text needs them; empty until then, and again after a reset.
	mutable std::vector<QString> foldedNames;
	std::vector<int> rows;     // the source row of each row
	std::vector<int> rowOfRow; // the row of each source row, or -1
};
