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

// The entry of the host's view-mode menu that shows the panel.
inline constexpr char livePreviewAction[] = "vanteloLivePreviewMode";

} // namespace WidgetName
