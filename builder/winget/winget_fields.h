#pragma once
// The values of a product's winget manifests, each checked against the rule
// the published manifest schemas (1.6.0) give its field, so that nothing the
// builder prints is refused by the community repository's validation.
#include <string>
#include <vector>

#include "builder/manifest/manifest.h"

struct WingetRequest {
  std::string url;         // where winget downloads the installer (http or https)
  std::string sha256;      // of that installer, 64 hexadecimal digits
  std::string identifier;  // --id; else winget.identifier; else made from the product
  bool submission = false; // the version and defaultLocale fields are wanted too
};

// UTF-8 throughout.
struct WingetFields {
  std::string identifier, version, productCode, installerUrl, sha256;
  std::string name, publisher;  // the Apps-and-Features entry's, and the locale's
  std::string locale, licence, licenceUrl, shortDescription, publisherUrl, supportUrl;
  std::vector<std::string> tags;
};

// Throws std::runtime_error "winget: KEY: RULE" naming the first field that
// breaks its rule and the manifest key (or option) it came from.
WingetFields CheckedWingetFields(const BuildPlan& plan, const WingetRequest& request);

// An identifier part made from a name: without the characters (white space
// among them) that identifiers refuse, at most 32 characters.
std::string WingetIdentifierPart(const std::string& utf8);
