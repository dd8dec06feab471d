/*
 * Makes a temporary folder, has the generator script fill it, and parses the folder's expect.tsv
 * into checks grouped by movie name.
 */
#include "SWrittenMovies.h"

// The movie writer runs on the build machine: the tests that use it are native only.
#ifndef _WIN32

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace movie_test {

std::string WriteMovies(const std::string& python, const std::string& script, const std::string& tag,
                        std::map<std::string, std::vector<MovieCheck>>* checks) {
  std::string pattern = "/tmp/" + tag + "-XXXXXX";
  std::vector<char> dir(pattern.begin(), pattern.end());
  dir.push_back(0);
  if (!mkdtemp(dir.data())) return "";
  std::string folder = dir.data();
  std::string cmd = python + " " + script + " " + folder;
  // A failing script still returns the folder so the caller can remove it, but no checks are read.
  if (std::system(cmd.c_str()) != 0) return folder;
  std::ifstream in(folder + "/expect.tsv", std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    size_t at = 0;
    for (int i = 0; i < 3; i++) {
      size_t tab = line.find('\t', at);
      f.push_back(line.substr(at, tab - at));
      at = tab + 1;
    }
    // The fourth field is the rest of the line, tabs included. A ticks field that does not parse
    // as a number becomes 0 through atoi.
    f.push_back(line.substr(at));
    (*checks)[f[0]].push_back(MovieCheck{std::atoi(f[1].c_str()), f[2], f[3]});
  }
  return folder;
}

}  // namespace movie_test

#endif  // _WIN32
