#pragma once

// What a user does with the mouse and keyboard, as real Qt events: choosing a
// combo box item, choosing a menu entry, clicking, scrolling with the wheel,
// typing into an editor.

#include <QPoint>
#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QMenu;
class QWidget;

namespace UserActions {

// Opens the list, walks to the item with the arrow keys and presses Enter.
void chooseItem(QComboBox *combo, int index);
// Opens the menu as a popup and clicks the entry.
void chooseFromMenu(QMenu *menu, QAction *entry, const QPoint &at);
void leftClick(QWidget *widget);
// A right click as the window system delivers it: press, the context-menu
// event (which may run a modal menu), release. `inMenu` runs on the first popup
// menu that opens meanwhile, from inside its modal loop; a further popup is closed.
void rightClick(QWidget *widget, const std::function<void(QMenu *)> &inMenu);
// The same at `at`, in the widget's coordinates (a tile of the grid, on its view's viewport).
void rightClickAt(QWidget *widget, const QPoint &at, const std::function<void(QMenu *)> &inMenu);
// Wheel notches over the widget: positive scrolls down.
void wheel(QWidget *widget, int notches);
// Replaces the editor's text as typed keys, then Enter commits it.
void typeIntoEditor(QWidget *editor, const QString &text);

} // namespace UserActions
