/*
 * Makes a scene tile an accessible button whose press clicks its name control, through one factory
 * shared by all TileAccessibility holders.
 */
#include "TileAccessible.hpp"
#include "SceneTile.hpp"

#include <QAccessibleWidget>
#include <QPushButton>

namespace {

int holders = 0;

class TileAccessible : public QAccessibleWidget {
public:
	explicit TileAccessible(SceneTile *tile) : QAccessibleWidget(tile, QAccessible::Button) {}

	QStringList actionNames() const override { return QAccessibleWidget::actionNames() << pressAction(); }

	void doAction(const QString &action) override
	{
		if (action == pressAction())
			static_cast<SceneTile *>(widget())->nameControl()->click();
		else
			QAccessibleWidget::doAction(action);
	}
};

// Tiles have no meta-object of their own: Qt asks with the name of their base.
QAccessibleInterface *tileInterface(const QString &, QObject *object)
{
	// Without a meta-object, qobject_cast could not tell a tile from another QFrame.
	auto *tile = dynamic_cast<SceneTile *>(object);
	// Null lets Qt try its other factories; Qt owns a returned interface.
	return tile ? new TileAccessible(tile) : nullptr;
}

} // namespace

TileAccessibility::TileAccessibility()
{
	if (holders++ == 0)
		QAccessible::installFactory(tileInterface);
}

TileAccessibility::~TileAccessibility()
{
	// With two holders, the first destruction leaves 1 and keeps the factory.
	if (--holders == 0)
		QAccessible::removeFactory(tileInterface);
}
