/*
 * Serves a flat list of scenes to a Qt view, with a hash from UUID to row beside it. New rows
 * enter through update(), which either patches rows in place or resets the model; data() and
 * flags() answer from the rows, rowOf() from the hash. Both must describe the same order, so the
 * reset path rebuilds the hash.
 */
#include "SceneModel.hpp"

#include "common/ModuleText.hpp"

int SceneModel::rowCount(const QModelIndex &parent) const
{
	return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

QVariant SceneModel::data(const QModelIndex &index, int role) const
{
	if (!index.isValid() || index.row() >= static_cast<int>(rows.size()))
		return QVariant();
	const SceneRow &row = rows[static_cast<size_t>(index.row())];
	switch (role) {
	case Qt::DisplayRole:
	case Qt::ToolTipRole:
		return row.name;
	case Qt::AccessibleTextRole:
		return spokenText(row);
	case UuidRole:
		return row.uuid;
	case ProgramRole:
		return row.program;
	case PreviewRole:
		return row.preview;
	case HiddenRole:
		return row.hidden;
	default:
		return QVariant();
	}
}

Qt::ItemFlags SceneModel::flags(const QModelIndex &index) const
{
	if (!index.isValid())
		return Qt::NoItemFlags;
	const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
	// An empty renaming means that no row is being renamed; testing it first keeps a row with an
	// empty UUID from matching.
	const bool editable = !renaming.isEmpty() && rows[static_cast<size_t>(index.row())].uuid == renaming;
	return editable ? flags | Qt::ItemIsEditable : flags;
}

QString SceneModel::spokenText(const SceneRow &row)
{
	QString spoken = row.name;
	if (row.program && row.preview)
		spoken = moduleText("SpokenProgramPreview").arg(row.name);
	else if (row.program)
		spoken = moduleText("SpokenProgram").arg(row.name);
	else if (row.preview)
		spoken = moduleText("SpokenPreview").arg(row.name);
	return row.hidden ? moduleText("SpokenHidden").arg(spoken) : spoken;
}

bool SceneModel::sameScenes(const std::vector<SceneRow> &scenes) const
{
	if (scenes.size() != rows.size())
		return false;
	for (size_t i = 0; i < rows.size(); i++)
		if (scenes[i].uuid != rows[i].uuid)
			return false;
	return true;
}

void SceneModel::update(std::vector<SceneRow> scenes)
{
	if (sameScenes(scenes)) {
		for (size_t i = 0; i < rows.size(); i++) {
			if (rows[i] == scenes[i])
				continue;
			// The UUID at this position is the same, so rowByUuid stays right and the view needs
			// no reset.
			rows[i] = std::move(scenes[i]);
			const QModelIndex changed = index(static_cast<int>(i));
			emit dataChanged(changed, changed);
		}
		return;
	}

	beginResetModel();
	rows = std::move(scenes);
	rowByUuid.clear();
	rowByUuid.reserve(static_cast<qsizetype>(rows.size()));
	// For a repeated UUID the last row wins, since insert() replaces the earlier entry.
	for (size_t i = 0; i < rows.size(); i++)
		rowByUuid.insert(rows[i].uuid, static_cast<int>(i));
	endResetModel();
}

void SceneModel::clear()
{
	update({});
}

int SceneModel::rowOf(const QString &uuid) const
{
	return rowByUuid.value(uuid, -1);
}
