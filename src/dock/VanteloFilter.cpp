// Type to filter: with the keyboard in the grid, a printable key or Ctrl+F opens
// a field above the grid, and the grid shows only the scenes whose name holds
// its text. Enter acts on the first match; Esc, or Backspace on an empty field,
// closes it. The filter is a moment's tool: it is never saved.
#include "Vantelo.hpp"
#include "SceneTile.hpp"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalBlocker>

bool Vantelo::filterOpen() const
{
	return !filterField->isHidden();
}

// In host order, as the grid shows them; case-insensitive.
std::vector<SceneTile *> Vantelo::matchingTiles() const
{
	const QString text = filterOpen() ? filterField->text() : QString();
	if (text.isEmpty())
		return tileOrder;
	std::vector<SceneTile *> matches;
	for (SceneTile *tile : tileOrder)
		if (tile->sceneName().contains(text, Qt::CaseInsensitive))
			matches.push_back(tile);
	return matches;
}

// A key that reached the grid, not taken by a tile. Space acts on the tile and
// Alt and Ctrl keys are the host's shortcuts, so only plain text opens the field.
bool Vantelo::openFilterByKey(QKeyEvent *event)
{
	if (event->matches(QKeySequence::Find)) {
		openFilter(QString());
		return true;
	}
	if (withShortcutModifier(event))
		return false;
	const QString text = event->text();
	if (text.isEmpty() || !text.front().isPrint() || text.front().isSpace())
		return false;
	openFilter(text);
	return true;
}

// Esc in the grid while the filter is open closes it, as Esc in the field does:
// a click on the grid (a right-click for the panel's menu too) takes the
// keyboard out of the field, and the open filter would otherwise outlast every
// Esc there.
bool Vantelo::closeFilterByKey(QKeyEvent *event)
{
	if (!filterOpen() || event->key() != Qt::Key_Escape || withShortcutModifier(event))
		return false;
	leaveFilter();
	return true;
}

// Typed text goes on after what the field already holds; Ctrl+F selects it all.
void Vantelo::openFilter(const QString &typed)
{
	filterField->show();
	filterField->setFocus(Qt::ShortcutFocusReason);
	if (!typed.isEmpty()) {
		filterField->end(false);
		filterField->insert(typed); // the grid follows through textChanged
		return;
	}
	filterField->selectAll();
	// The text is unchanged, but the field may have just opened: the status line shows the count.
	showMatchingTiles(nullptr);
}

// Closing alone does not lay the grid out again: the callers that keep the
// grid do that, the others clear it. A closed field is empty: every refresh of
// a single-preview mode comes here and finds nothing to do.
void Vantelo::closeFilter()
{
	if (!filterOpen())
		return;
	const QSignalBlocker blocker(filterField);
	filterField->clear();
	filterField->hide();
}

// Esc, or Backspace on an empty field: every tile comes back and the keyboard
// goes into the grid on the tile it framed.
void Vantelo::leaveFilter()
{
	SceneTile *framed = framedTile;
	const bool hadKeyboard = filterField->hasFocus();
	// Before the field hides, or Qt would hand the keyboard to the next control.
	if (hadKeyboard && framed)
		focusTile(framed);
	else if (hadKeyboard)
		scrollArea->setFocus(Qt::OtherFocusReason);
	closeFilter();
	showMatchingTiles(nullptr);
	// Brought into view again now that every tile is back.
	if (hadKeyboard && framed)
		focusTile(framed);
}

bool Vantelo::handleFilterKey(QKeyEvent *event)
{
	if (withShortcutModifier(event))
		return false;
	switch (event->key()) {
	case Qt::Key_Escape:
		leaveFilter();
		return true;
	case Qt::Key_Backspace:
		if (!filterField->text().isEmpty())
			return false;
		leaveFilter();
		return true;
	case Qt::Key_Return:
	case Qt::Key_Enter:
		if (framedTile)
			activateScene(framedTile->sceneUuid());
		return true;
	case Qt::Key_Down:
	case Qt::Key_PageDown:
		// Into the grid, on the framed tile, where the arrows move on.
		if (framedTile)
			focusTile(framedTile);
		return true;
	default:
		return false;
	}
}

// While the keyboard is in the field, the first match carries the keyboard's frame.
void Vantelo::updateFrame()
{
	SceneTile *framed = filterField->hasFocus() && !shownTiles.empty() ? shownTiles.front() : nullptr;
	if (framedTile == framed)
		return;
	if (framedTile)
		framedTile->setFramed(false);
	framedTile = framed;
	if (framed)
		framed->setFramed(true);
}
