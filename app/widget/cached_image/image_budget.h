#pragma once

namespace vantrel {

// The memory the application's long-lived picture caches may hold, in
// kilobytes, stated here and nowhere else. Each cache drops its least
// recently used pictures beyond its share, so however long a session moves
// about, these caches together never hold more than `totalKilobytes`.
//
// The shares are sized by what a 1920 x 1080 window shows and what lies
// just ahead of a scroll:
// - a project card at rest is 286 x 379 pixels (433 KB at a pixel ratio of
//   1); a screen of a project grid shows about fifteen. Every grid (the
//   project pane, the recycle bin, the project picker) draws from the one
//   cache, so a hidden grid holds no memory of its own;
// - a cover is the upper three quarters of a card (about 325 KB); covers
//   are needed only to paint a card afresh;
// - the decoded network pictures are the avatars, banners, showcase and
//   home pictures of the other panes, sampled down to the size shown.
// The thumbnails of the photo grids (a project's photos and the photo
// viewer's strip; the on-site shoot's masonry) are held for scrolling back
// over a shoot of several hundred photos at the grid's widest columns.
namespace ImageBudget {

inline constexpr int projectCardsKilobytes = 32 * 1024;
inline constexpr int projectCoversKilobytes = 32 * 1024;
inline constexpr int networkImagesKilobytes = 48 * 1024;
inline constexpr int photoThumbsKilobytes = 160 * 1024;
inline constexpr int onsiteThumbsKilobytes = 192 * 1024;

// The lists' pictures, held whichever pane is shown.
inline constexpr int listsKilobytes = 112 * 1024;
static_assert(projectCardsKilobytes + projectCoversKilobytes + networkImagesKilobytes == listsKilobytes,
              "the lists' shares add up to their budget");
inline constexpr int totalKilobytes = listsKilobytes + photoThumbsKilobytes + onsiteThumbsKilobytes;

} // namespace ImageBudget

} // namespace vantrel
