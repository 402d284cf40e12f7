#pragma once

#include <string_view>

namespace lw::app::update {

/// Whether a request to `host` goes around the proxy: the bypass list names hosts and addresses
/// separated by ";" (or "," or spaces), any letter case, "*" standing for any run of characters
/// ("*.corp.example", "10.1.*"), and "<local>" for every name without a dot.
bool BypassesProxy(std::string_view host, std::string_view bypassList);

}  // namespace lw::app::update
