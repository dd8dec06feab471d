// Movies written at test time by a generator script, with the results each is expected to show.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace movie_test {

struct MovieCheck {
  int ticks;         // frames played before the check
  std::string key;   // what is read (a variable, a host command, a field...)
  std::string want;  // its expected value
};

// Makes a fresh folder /tmp/TAG-XXXXXX, runs `PYTHON SCRIPT FOLDER` and reads the folder's
// expect.tsv (movie, ticks, key, wanted value; tab-separated) into checks, keyed by movie.
// Returns the folder, or "" when it could not be made; checks stay empty when the script failed.
std::string WriteMovies(const std::string& python, const std::string& script, const std::string& tag,
                        std::map<std::string, std::vector<MovieCheck>>* checks);

}  // namespace movie_test
