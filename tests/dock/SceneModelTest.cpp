// The grid's model on its own: one row per scene in the order it is given,
// what each row answers for its roles, and which signals an update sends.
#include "grid/SceneModel.hpp"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

// A row in a failure's message; found beside SceneRow, in the global namespace.
static void PrintTo(const SceneRow &row, std::ostream *out)
{
	*out << row.name.toStdString() << " (" << row.uuid.toStdString() << (row.program ? ", program" : "")
	     << (row.preview ? ", preview" : "") << ")";
}

namespace {

std::vector<SceneRow> threeScenes()
{
	return {
		{QStringLiteral("uuid-green"), QStringLiteral("Green"), true, false},
		{QStringLiteral("uuid-blue"), QStringLiteral("Blue"), false, true},
		{QStringLiteral("uuid-q"), QStringLiteral("Q&A && more"), false, false},
	};
}

// What the model says of its rows, in order.
std::vector<SceneRow> rowsOf(const SceneModel &model)
{
	std::vector<SceneRow> rows;
	for (int row = 0; row < model.rowCount(); ++row) {
		const QModelIndex index = model.index(row);
		rows.push_back({index.data(SceneModel::UuidRole).toString(), index.data(Qt::DisplayRole).toString(),
				index.data(SceneModel::ProgramRole).toBool(),
				index.data(SceneModel::PreviewRole).toBool()});
	}
	return rows;
}

// The signals of one update.
struct Signals {
	explicit Signals(SceneModel &model)
		: aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset),
		  reset(&model, &QAbstractItemModel::modelReset), changed(&model, &QAbstractItemModel::dataChanged),
		  inserted(&model, &QAbstractItemModel::rowsInserted),
		  removed(&model, &QAbstractItemModel::rowsRemoved), moved(&model, &QAbstractItemModel::rowsMoved),
		  layout(&model, &QAbstractItemModel::layoutChanged)
	{
	}

	// The rows that dataChanged named, each signal one row.
	std::vector<int> changedRows() const
	{
		std::vector<int> rows;
		for (const QList<QVariant> &call : changed) {
			const auto first = call.at(0).value<QModelIndex>();
			const auto last = call.at(1).value<QModelIndex>();
			EXPECT_EQ(first, last) << "one signal per changed row";
			rows.push_back(first.row());
		}
		return rows;
	}
	int others() const { return int(inserted.count() + removed.count() + moved.count() + layout.count()); }

	QSignalSpy aboutToReset, reset, changed, inserted, removed, moved, layout;
};

TEST(SceneModel, OneRowPerSceneInTheGivenOrderWithItsRoles)
{
	SceneModel model;
	EXPECT_EQ(model.rowCount(), 0);
	model.update(threeScenes());
	ASSERT_EQ(model.rowCount(), 3);
	EXPECT_EQ(rowsOf(model), threeScenes());
	EXPECT_EQ(model.scenes(), threeScenes());

	const QModelIndex q = model.index(2);
	// Shown and told as the host names it: an ampersand is no shortcut mark.
	EXPECT_EQ(q.data(Qt::DisplayRole).toString(), QStringLiteral("Q&A && more"));
	EXPECT_EQ(q.data(Qt::ToolTipRole).toString(), QStringLiteral("Q&A && more"));
	EXPECT_EQ(q.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Q&A && more"));
	EXPECT_FALSE(q.data(Qt::DecorationRole).isValid());
	EXPECT_FALSE(q.data(Qt::EditRole).isValid());

	// A marked row tells its mark, each its own (the words are the locale's).
	const QString program = model.index(0).data(Qt::AccessibleTextRole).toString();
	const QString preview = model.index(1).data(Qt::AccessibleTextRole).toString();
	EXPECT_NE(program, QStringLiteral("Green"));
	EXPECT_NE(preview, QStringLiteral("Blue"));
	EXPECT_EQ(program, SceneModel::spokenText({QString(), QStringLiteral("Green"), true, false}));
	EXPECT_NE(SceneModel::spokenText({QString(), QStringLiteral("Green"), true, true}), program);

	EXPECT_EQ(model.flags(q), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
	EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
	EXPECT_FALSE(model.index(3).isValid());
	EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());
	EXPECT_EQ(model.rowCount(q), 0) << "a list: no row has children";

	EXPECT_EQ(model.rowOf(QStringLiteral("uuid-green")), 0);
	EXPECT_EQ(model.rowOf(QStringLiteral("uuid-q")), 2);
	EXPECT_EQ(model.rowOf(QStringLiteral("uuid-none")), -1);
}

// Names and marks change in place: only the rows that changed say so, and the
// view keeps its rows (its current tile, its scroll position).
TEST(SceneModel, TheSameScenesChangeOnlyTheRowsThatDiffer)
{
	SceneModel model;
	model.update(threeScenes());
	const QPersistentModelIndex kept(model.index(1));

	{
		Signals spy(model);
		model.update(threeScenes());
		EXPECT_EQ(spy.changed.count(), 0) << "nothing changed";
		EXPECT_EQ(spy.reset.count() + spy.aboutToReset.count() + spy.others(), 0);
	}

	std::vector<SceneRow> next = threeScenes();
	next[0].program = false;                  // the program moved from Green ...
	next[2].program = true;                   // ... to the third scene,
	next[2].name = QStringLiteral("Q and A"); // which was renamed
	{
		Signals spy(model);
		model.update(next);
		EXPECT_EQ(spy.changedRows(), (std::vector<int>{0, 2}));
		EXPECT_EQ(spy.reset.count() + spy.aboutToReset.count() + spy.others(), 0);
	}
	EXPECT_EQ(rowsOf(model), next);
	EXPECT_EQ(model.index(2).data(Qt::ToolTipRole).toString(), QStringLiteral("Q and A"));
	EXPECT_EQ(model.rowOf(QStringLiteral("uuid-q")), 2);
	EXPECT_TRUE(kept.isValid());
	EXPECT_EQ(kept.row(), 1);

	// Only the preview mark.
	next[1].preview = false;
	{
		Signals spy(model);
		model.update(next);
		EXPECT_EQ(spy.changedRows(), std::vector<int>{1});
		EXPECT_EQ(spy.reset.count(), 0);
	}
	EXPECT_FALSE(model.index(1).data(SceneModel::PreviewRole).toBool());
}

struct ResetCase {
	const char *what;
	std::vector<int> order; // of threeScenes(); -1: a new scene
};

const ResetCase resetCases[] = {
	{"another order", {1, 0, 2}},     {"a scene added", {0, 1, 2, -1}}, {"a scene removed", {0, 2}},
	{"a scene replaced", {0, -1, 2}}, {"every scene gone", {}},
};

// Any other change is a new list: one reset, no row-by-row signals, and each
// UUID found at its new row.
TEST(SceneModel, AnyOtherChangeResetsTheModel)
{
	for (const ResetCase &c : resetCases) {
		SCOPED_TRACE(c.what);
		SceneModel model;
		model.update(threeScenes());
		std::vector<SceneRow> next;
		for (int from : c.order)
			next.push_back(
				from < 0 ? SceneRow{QStringLiteral("uuid-new"), QStringLiteral("New"), false, false}
					 : threeScenes()[static_cast<size_t>(from)]);

		Signals spy(model);
		model.update(next);
		EXPECT_EQ(spy.aboutToReset.count(), 1);
		EXPECT_EQ(spy.reset.count(), 1);
		EXPECT_EQ(spy.changed.count() + spy.others(), 0);
		EXPECT_EQ(rowsOf(model), next);
		for (size_t row = 0; row < next.size(); ++row)
			EXPECT_EQ(model.rowOf(next[row].uuid), static_cast<int>(row)) << next[row].name.toStdString();
		for (const SceneRow &old : threeScenes()) {
			if (std::find(next.begin(), next.end(), old) == next.end()) {
				EXPECT_EQ(model.rowOf(old.uuid), -1) << old.name.toStdString();
			}
		}
	}
}

TEST(SceneModel, ClearLetsEveryRowGo)
{
	SceneModel model;
	model.update(threeScenes());
	Signals spy(model);
	model.clear();
	EXPECT_EQ(model.rowCount(), 0);
	EXPECT_EQ(spy.reset.count(), 1);
	EXPECT_EQ(model.rowOf(QStringLiteral("uuid-green")), -1);
}

} // namespace
