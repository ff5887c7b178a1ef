#pragma once
// Measurement units for lengths and angles.  Each unit is a process-wide
// singleton that names itself, converts by a fixed factor to its base unit
// (the meter or the radian), writes a value with its abbreviation and adds a
// pattern to a scanner with which a typed measurement is read back.
#include <cstdint>
#include <memory>

#include "base/re_scanner.h"

class FWString;

class FWUnit {
 public:
  virtual void Format(double value, FWString& out) const = 0;
  virtual std::int16_t GetUnitId() const = 0;
  virtual const char* GetName() const = 0;
  // 0 metric lengths and angles, 1 imperial lengths.
  virtual int GetSystem() const = 0;
  virtual bool IsCommonUnit() const = 0;
  virtual ~FWUnit() = default;
  // Adds the unit's pattern with its number as token and its action factory.
  virtual void AddGrammar(REScanner& scanner) const = 0;

  // Size of one unit in base units.
  double Factor() const { return factor_; }
  const FWUnit* Next() const { return next_; }
  // The process-wide unit list: meter first, radian last.
  static const FWUnit* First();

 protected:
  explicit FWUnit(double factor) : factor_(factor) {}

 private:
  friend struct FWUnitList;
  double factor_;
  const FWUnit* next_ = nullptr;
};

class FWLengthUnit : public FWUnit {
 protected:
  using FWUnit::FWUnit;
};

class FWAngleUnit : public FWUnit {
 protected:
  using FWUnit::FWUnit;
};

// The value read for a measurement token, with its unit.
class FWUnitTokenAction : public RETokenAction {
 public:
  double value = 0;
  const FWUnit* unit = nullptr;
};

#define FW_DECLARE_UNIT(Class, Base)                                 \
  class Class final : public Base {                                  \
   public:                                                           \
    static const Class& Instance();                                  \
    void Format(double value, FWString& out) const override;         \
    std::int16_t GetUnitId() const override;                         \
    const char* GetName() const override;                            \
    int GetSystem() const override;                                  \
    bool IsCommonUnit() const override;                              \
    void AddGrammar(REScanner& scanner) const override;              \
                                                                     \
   private:                                                          \
    friend struct FWUnitList;                                        \
    Class();                                                         \
  };                                                                 \
  class Class##Action : public FWUnitTokenAction {                   \
   public:                                                           \
    void ComputeValue() override;                                    \
    static std::unique_ptr<RETokenAction> Create();                  \
  };

FW_DECLARE_UNIT(FWMeter, FWLengthUnit)
FW_DECLARE_UNIT(FWCentimeter, FWLengthUnit)
FW_DECLARE_UNIT(FWDecimeter, FWLengthUnit)
FW_DECLARE_UNIT(FWMillimeter, FWLengthUnit)
FW_DECLARE_UNIT(FWKilometer, FWLengthUnit)
FW_DECLARE_UNIT(FWDecameter, FWLengthUnit)
FW_DECLARE_UNIT(FWFoot, FWLengthUnit)
FW_DECLARE_UNIT(FWInch, FWLengthUnit)
FW_DECLARE_UNIT(FWFloatingInch, FWLengthUnit)
FW_DECLARE_UNIT(FWYard, FWLengthUnit)
FW_DECLARE_UNIT(FWMile, FWLengthUnit)
FW_DECLARE_UNIT(FWRadian, FWAngleUnit)
FW_DECLARE_UNIT(FWDegree, FWAngleUnit)
FW_DECLARE_UNIT(FWMinuteArc, FWAngleUnit)
FW_DECLARE_UNIT(FWSecondArc, FWAngleUnit)

#undef FW_DECLARE_UNIT

// FWInch reads whole numbers with fractions ("5 3/4\"", "-3/4 in").
using FWRationalInchAction = FWInchAction;

// A number typed without a unit, read in the current default length or
// angle unit (an empty text reads 0).
class FWDefaultLengthAction : public FWUnitTokenAction {
 public:
  void ComputeValue() override;
  static std::unique_ptr<RETokenAction> Create();
};
class FWDefaultAngleAction : public FWUnitTokenAction {
 public:
  void ComputeValue() override;
  static std::unique_ptr<RETokenAction> Create();
};
// Tokens of a number without a unit.
constexpr std::int16_t kDefaultLengthToken = -99;
constexpr std::int16_t kDefaultAngleToken = -199;

// The units a bare number is read in: the meter and the degree until set.
void FWSetDefaultLengthUnit(const FWLengthUnit& unit);
void FWSetDefaultAngleUnit(const FWAngleUnit& unit);
const FWLengthUnit& FWDefaultLengthUnit();
const FWAngleUnit& FWDefaultAngleUnit();

// A scanner's patterns for lengths (or angles): the bare number with its
// default action first, then every unit of the kind.
void FWAddMeasurementGrammar(REScanner& scanner, bool angles);
// Lengths before angles, then the larger unit first.
bool FWUnitBefore(const FWUnit& a, const FWUnit& b);

// A value with at most four decimals, rounded half up and without trailing
// zeros, into `buffer` (at least 32 bytes); returns the length.
int FormatUnitNumber(double value, char* buffer);
