// The data object's unit-operation queries, by name: what the unit readers, the energy-stream
// and mixing readers ask of the data-extraction component.
#pragma once

#include "platform/automation/oleauto.h"

namespace corvel_units {

constexpr DISPID kDispMassFlow = 6;               // stream name -> R8
constexpr DISPID kDispUnitOpName = 15;            // I4 index from 0 -> BSTR
constexpr DISPID kDispUnitType = 16;              // unit -> BSTR block type
constexpr DISPID kDispOutletCount = 17;           // unit -> I4
constexpr DISPID kDispOutletName = 18;            // unit, I4 index from 0, I4* -> BSTR
constexpr DISPID kDispInletCount = 19;            // unit -> I4
constexpr DISPID kDispInletName = 20;             // unit, I4 index from 0, I4* -> BSTR
constexpr DISPID kDispUnitDuty = 21;              // unit -> R8
constexpr DISPID kDispProductOfFeed = 24;         // unit, feed -> BSTR
constexpr DISPID kDispEnergyFromSimulation = 25;  // unit -> BOOL
constexpr DISPID kDispEnergyLinked = 26;          // unit -> BOOL
constexpr DISPID kDispEnergyCount = 27;           // unit -> I4
constexpr DISPID kDispEnergyName = 28;            // unit, I4 index from 0 -> BSTR
constexpr DISPID kDispEnergyType = 29;            // unit, energy stream -> BSTR
constexpr DISPID kDispHeatLeaves = 30;            // unit -> BOOL
constexpr DISPID kDispWorkLeaves = 31;            // unit -> BOOL
constexpr DISPID kDispHeatEnters = 32;            // unit -> BOOL
constexpr DISPID kDispWorkEnters = 33;            // unit -> BOOL
constexpr DISPID kDispEnergyDuty = 34;            // unit, energy stream -> R8
constexpr DISPID kDispEnergySign = 35;            // unit, energy stream -> I4
constexpr DISPID kDispMixFromConditions = 55;     // see CheckForUnitOpMultipleInlets
constexpr DISPID kDispUnitUtility = 62;           // unit -> BSTR
constexpr DISPID kDispMixByName = 79;             // see CheckForUnitOpMultipleInlets
constexpr DISPID kDispExchanger = 90;             // unit, 7 BSTR*, 4 R8* -> BOOL

}  // namespace corvel_units
