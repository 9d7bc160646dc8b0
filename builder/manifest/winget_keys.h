#pragma once
// [winget]: what the winget manifests need and a package does not carry
// (the licence, the locale of the texts, a short description, addresses).
#include <string>
#include <vector>

struct WingetDetails {
  std::string identifier;  // Publisher.Product; made from the product when empty
  std::string locale = "en-US";
  std::string licence, licenceUrl, shortDescription, publisherUrl, supportUrl;
  std::vector<std::string> tags;
};

struct WingetKey {
  const char* key;                    // "winget.name"
  std::string WingetDetails::*text;   // null for winget.tags, an array of strings
  const char* defaultText;
  const char* meaning;
};

extern const WingetKey kWingetKeys[];
extern const int kWingetKeyCount;
