#pragma once

#include "schema_module.h"

#include <QString>
#include <QtGlobal>

namespace vantrel::standin {

class ProjectRecords;
struct StandInContext;

// The drafts of the demo studio that the drafts tab is tried with: a project
// of 600 drafts in three folders and none (mixed pixel sizes, with and
// without EXIF, recommended, picked with tags and remarks, must-pick), a
// locked project and a fast one of 95; pictures are painted when the CDN is
// first asked for them. Also the stored random order of each project's
// drafts.
class DraftSeed
{
public:
    static SchemaModule schema();

    // Adds one more demo project holding `count` drafts in the same way;
    // answers its id, or 0 when it could not be written.
    static qint64 addProject(StandInContext &context, int count, const QString &title = {});

    // The pixel sizes of an on-site project's drafts: the demo's mix of
    // shapes; that mix with every 40th at 6000 x 4000; or the mix at a
    // quarter of its width and height (the same shapes, cheap to paint and
    // scale, for checks that do not look at the pixels).
    enum class OnsiteSizes { usual, someHuge, quarter };

    // Adds a project for picking on site: status and statusTags as given,
    // tags 精修 10, 放大 5, 黑白 without a count, 20 free, remarks on, the
    // drafts in three folders, sized as `sizes` says; every 13th and most of
    // every 30th (must-pick) picked, with tags and remarks.
    static qint64 addOnsiteProject(StandInContext &context, int count, qint64 status = 2, qint64 statusTags = 1,
                                   OnsiteSizes sizes = OnsiteSizes::usual);

    // The "ORDER BY" of a project's draft list: its order type (1 shooting
    // time, 2 file name, 3 the stored random order), recommended first
    // while recommendTop is set.
    static QString orderBy(const ProjectRecords &records, qint64 pid);
    // Draws a new random order for the project (order type 3 with "force").
    static void reshuffle(const ProjectRecords &records, qint64 pid);
};

} // namespace vantrel::standin
