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

    // The "ORDER BY" of a project's draft list: its order type (1 shooting
    // time, 2 file name, 3 the stored random order), recommended first
    // while recommendTop is set.
    static QString orderBy(const ProjectRecords &records, qint64 pid);
    // Draws a new random order for the project (order type 3 with "force").
    static void reshuffle(const ProjectRecords &records, qint64 pid);
};

} // namespace vantrel::standin
