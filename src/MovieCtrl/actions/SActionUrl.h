#pragma once
// URL requests of actions: loads into levels and sprites, posts of variables, host commands.
namespace movie {

// True for "scheme://host" with no path after the host.
bool HasUrlScheme(const char* url);

}  // namespace movie
