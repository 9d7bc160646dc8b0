#pragma once
// The manifest keys outside the settings table: [package], [signing], the
// language list and the entries of the [[...]] lists. The reference and the
// editor schema are made from this table, the reader takes its choices from it.
#include "builder/manifest/manifest_keys.h"

enum class ValueShape {
  kString,
  kStrings,        // a string or an array of strings
  kBoolean,
  kInteger,        // within [min, max]
  kChoice,         // one of `names`
  kChoiceOrInteger,
  kAttributes,     // an array of `names`, or an integer
  kStamp,          // a date-time, a date, "source" or "none"
};

struct SectionKey {
  const char* key;   // "package.level", "files.source" (for [[files]] entries)
  bool list;         // a key of each [[section]] entry
  ValueShape shape;
  const EnumName* names;
  int64_t min, max;
  bool required;
  const char* defaultText;
  const char* meaning;
};

extern const SectionKey kSectionKeys[];
extern const int kSectionKeyCount;

extern const EnumName kCompressionLevels[], kProtections[], kOverwriteRules[], kFileAttributeNames[],
    kDeletionConditions[], kAssociationKinds[], kShowModes[], kUninstallValueKinds[], kCloseActions[],
    kRegistryTypes[], kFirewallProtocols[];
