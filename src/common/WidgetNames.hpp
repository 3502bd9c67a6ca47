#pragma once

// Object names of the panel's own widgets and actions. Probes, tests and the
// host's themes find the panel's pieces by these names, so they are part of
// what the panel shows to the outside and are never renamed.
namespace WidgetName {

inline constexpr char panel[] = "vanteloPanel";
inline constexpr char modeBox[] = "vanteloModeBox";
inline constexpr char fixedSceneBox[] = "vanteloFixedSceneBox";
inline constexpr char singlePreview[] = "vanteloPreview";
inline constexpr char filter[] = "vanteloFilter"; // the type-to-filter field above the grid
inline constexpr char grid[] = "vanteloGrid";     // the item view whose rows are the tiles
inline constexpr char status[] = "vanteloStatus";

inline constexpr char tileSizeMenu[] = "vanteloTileSizeMenu";
inline constexpr char tileSizeAction[] = "vanteloTileSize";
inline constexpr char tileSizeSmall[] = "vanteloTileSizeSmall";
inline constexpr char tileSizeMedium[] = "vanteloTileSizeMedium";
inline constexpr char tileSizeLarge[] = "vanteloTileSizeLarge";

inline constexpr char refreshMenu[] = "vanteloRefreshMenu";
inline constexpr char refreshAction[] = "vanteloRefresh";
inline constexpr char refreshAutomatic[] = "vanteloRefreshAutomatic";
inline constexpr char refreshEveryFrame[] = "vanteloRefreshEveryFrame";
inline constexpr char refreshEverySecondFrame[] = "vanteloRefreshEverySecondFrame";
inline constexpr char refreshTenPerSecond[] = "vanteloRefreshTenPerSecond";

// A tile's own menu, and its entries.
inline constexpr char tileMenu[] = "vanteloTileMenu";
inline constexpr char switchToScene[] = "vanteloSwitchTo"; // "Set as preview" in studio mode
inline constexpr char transitionToProgram[] = "vanteloTransitionToProgram";
inline constexpr char projectorMenu[] = "vanteloProjectorMenu";
inline constexpr char projectorAction[] = "vanteloProjector";
inline constexpr char projectorWindow[] = "vanteloProjectorWindow";
inline constexpr char projectorMonitor[] = "vanteloProjectorMonitor"; // one per monitor, its number as data
inline constexpr char screenshot[] = "vanteloScreenshot";
inline constexpr char filters[] = "vanteloFilters";
inline constexpr char rename[] = "vanteloRename";
inline constexpr char showInMultiview[] = "vanteloShowInMultiview";
inline constexpr char hideScene[] = "vanteloHideScene";
inline constexpr char renameField[] = "vanteloRenameField"; // the editor over a tile's name

// The panel's entries for hidden scenes and clicks.
inline constexpr char showHidden[] = "vanteloShowHidden";
inline constexpr char onlyMultiview[] = "vanteloOnlyMultiview";
inline constexpr char clickMenu[] = "vanteloClickMenu";
inline constexpr char clickAction[] = "vanteloClick";
inline constexpr char clickSwitches[] = "vanteloClickSwitches";
inline constexpr char doubleClickSwitches[] = "vanteloDoubleClickSwitches";
inline constexpr char switchingLocked[] = "vanteloSwitchingLocked";
// Above the grid while a click does not switch: the lock, or the double-click.
inline constexpr char clickMark[] = "vanteloClickMark";

// The entry of the host's view-mode menu that shows the panel.
inline constexpr char livePreviewAction[] = "vanteloLivePreviewMode";

} // namespace WidgetName
