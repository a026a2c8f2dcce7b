#pragma once

#include "schema_module.h"

namespace vantrel::standin {

// The tables of packages, portfolios and the mini-program home page, and
// the showcase a fresh data folder starts with: categories with tags,
// packages (one with priced variants) and portfolios with sample photos,
// option groups, a designed home page with banners, team members,
// templates, example cases and the official-account binding. The pictures
// are small generated images in the stand-in's cloud storage.
class ShowcaseSchema
{
public:
    static SchemaModule schema();
};

} // namespace vantrel::standin
