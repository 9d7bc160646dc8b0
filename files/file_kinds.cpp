/*
 * Maps each record kind to its base folder, its freshness test and whether it belongs to the
 * installation folder. Lookups return a pointer into a constant table, which stays valid, or null.
 */
#include "files/file_kinds.h"

namespace {

struct KindRow {
    int kind;
    FileKindInfo info;
};

// Rows are found by kind, not by position, so gaps and order don't matter. The last field is true
// exactly for the rows based on the install folder.
const KindRow kKinds[] = {
    {kKindInstall, {KindBase::kInstallDir, Freshness::kNone, true}},
    {kKindShared, {KindBase::kSharedDir, Freshness::kByDate, false}},
    {kKindFont, {KindBase::kFontFolder, Freshness::kByDate, false}},
    {kKindShortcut, {KindBase::kInstallDir, Freshness::kNone, true}},
    {kKindSystemShared, {KindBase::kSystemFolder, Freshness::kByVersionThenDate, false}},
    {kKindComServer, {KindBase::kSystemFolder, Freshness::kByVersionThenDate, false}},
    {kKindTypeLibrary, {KindBase::kSystemFolder, Freshness::kByVersionThenDate, false}},
    {kKindVersioned, {KindBase::kInstallDir, Freshness::kByVersionThenDate, true}},
    {kKindDriver, {KindBase::kInstallDir, Freshness::kNone, true}},
    {kKindMsi, {KindBase::kInstallDir, Freshness::kNone, true}},
    {kKindControlPanel, {KindBase::kInstallDir, Freshness::kNone, true}},
};

}  // namespace

const FileKindInfo* FileKind(int kind) {
    for (const KindRow& row : kKinds) {
        if (row.kind == kind) return &row.info;
    }
    return nullptr;
}
