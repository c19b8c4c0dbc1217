// Whether two temperatures of a network workbook are the same point of a stream: their decimal
// forms differ by less than 0.001. The decimal form of a number is the shortest decimal that reads
// back as that number, which is what a numeric cell holds, so the cells decide and not their
// binary approximations: 20 and 20.001 are two points, and so are 60 and 60.001, while 20 and
// 20.0009 (or 1e9 and 1000000000.0009) are one.
#pragma once

namespace excelbuild {

bool SameTemperature(double a, double b);

}  // namespace excelbuild
