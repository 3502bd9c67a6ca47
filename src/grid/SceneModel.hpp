#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QString>

#include <vector>

// One scene as the grid shows it: named by its UUID, with the marks it carries.
struct SceneRow {
	QString uuid;
	QString name;
	bool program = false;
	bool preview = false;
	bool hidden = false; // hidden in the panel: shown only dimmed, on request, or while live

	bool operator==(const SceneRow &other) const
	{
		return uuid == other.uuid && name == other.name && program == other.program &&
		       preview == other.preview && hidden == other.hidden;
	}
	bool operator!=(const SceneRow &other) const { return !(*this == other); }
};

// The host's scenes in the host's order, one row each, as the grid's model. It
// holds no host reference: it follows the host at each update, and never
// keeps an order of its own that could disagree with the host's.
class SceneModel : public QAbstractListModel {
public:
	enum Role { UuidRole = Qt::UserRole + 1, ProgramRole, PreviewRole, HiddenRole };

	using QAbstractListModel::QAbstractListModel;

	int rowCount(const QModelIndex &parent = QModelIndex()) const override;
	QVariant data(const QModelIndex &index, int role) const override;
	Qt::ItemFlags flags(const QModelIndex &index) const override;

	// The host's scenes now. The same scenes in the same order change only the
	// rows whose name or marks differ; any other change resets the model.
	void update(std::vector<SceneRow> scenes);
	void clear();

	int rowOf(const QString &uuid) const;
	// The one row whose name may be edited now (the host's own list does the
	// same): no row otherwise, so that no tile reads as editable.
	void setRenaming(const QString &uuid) { renaming = uuid; }
	const std::vector<SceneRow> &scenes() const { return rows; }

	// What a screen reader hears for a row: the name and the state.
	static QString spokenText(const SceneRow &row);

private:
	bool sameScenes(const std::vector<SceneRow> &scenes) const;

	std::vector<SceneRow> rows;
	QHash<QString, int> rowByUuid;
	QString renaming;
};
