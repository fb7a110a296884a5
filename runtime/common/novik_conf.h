// The configuration file of our package platform (INI form).
//
// Found on first use: $NOVIK_CONF, else ./package.conf, else package.conf
// beside the running program. Relative paths in it are relative to the
// file's own directory. Only runtime/ code reads it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace novik::conf {

// Loads FILE explicitly (tests, --conf). False with error() set on failure;
// the previous configuration is then forgotten.
bool load(const std::string& path);

// Takes text as the content of the configuration file path (the fuzzer).
bool load_text(const std::string& path, const std::string& text);

// Why the last load failed, or "" when the configuration is in force.
const std::string& error();

// True when a configuration file was found and read.
bool loaded();

std::string get(const std::string& section, const std::string& key, const std::string& dflt = "");
bool has(const std::string& section, const std::string& key);

// A value taken as a path: relative values are resolved against dir().
// Empty when unset (then dflt, resolved the same way, if given).
std::string path(const std::string& section, const std::string& key, const std::string& dflt = "");

// Every key of a section, in file order.
std::vector<std::pair<std::string, std::string>> section(const std::string& name);

// Directory of the loaded file ("" when none).
std::string dir();

// Path of the loaded file ("" when none).
std::string file();

// Forgets the loaded configuration; the next use searches again.
void reset();

}  // namespace novik::conf
