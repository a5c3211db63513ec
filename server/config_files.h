// The configuration set the clocks download: httpctrl.cfg, urllist.cfg and mrlist.cfg. The
// operator may store his own files; the server writes the game-server table and the sync-page
// layout, and fills in its own addresses where the operator's httpctrl.cfg leaves them empty.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/store.h"

namespace kw::server {

// What the published httpctrl.cfg points at and the credentials it hands out for the remote
// update (empty: none).
struct PublishOptions {
  std::string baseUrl;  // "http://127.0.0.1:8080", no trailing slash
  std::string updateUser, updatePass;
};

// The names of the three files for set-config and get-config.
inline constexpr const char* kConfigNames[] = {"httpctrl", "urllist", "mrlist"};
bool IsConfigName(const std::string& name);

// Why the operator's file cannot be served (not CP932, or the clock would read it other than
// meant); empty when it can.
std::string CheckConfigFile(const std::string& name, const std::string& bytes);

struct OperatorFiles {
  std::optional<std::string> httpCtrl, urlList, mrList;
};
OperatorFiles ReadOperatorFiles(Store& store);

// The configuration set, with a stamp derived from the whole set, so it changes whenever any
// of the three files changes.
struct ConfigSet {
  std::string httpCtrl, urlList, mrList;
  std::string stamp;  // nine digits, never "000000000"
};
ConfigSet MakeConfigSet(const std::vector<GameServer>& servers, const PublishOptions& options,
                        const OperatorFiles& files = {});

}  // namespace kw::server
