// The table view of a case, for people: items grouped by class (in the order the classes first
// appear), each with its name and every variable that holds something, connections included.
#pragma once

#include <string>
#include <vector>

class Case;

std::string RenderCaseTable(const Case& c, const std::string& title, const std::vector<std::string>& failed,
                            const std::string& text);
