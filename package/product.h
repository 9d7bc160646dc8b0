#pragma once

// The builder's own product name, recorded first at start-up and used in
// messages, firewall entries and the default captions.
extern const char kBuilderNameA[];
extern const wchar_t kBuilderNameW[];
