// TolvanInterface: the host's interface object, through which the library reaches the host's
// default case and the model of a case. A host creates one and makes it the latest.
#pragma once

class Case;
class Model;

class TolvanInterface {
  public:
    explicit TolvanInterface(Case* defaultCase) : m_defaultCase(defaultCase) {}

    // The interface object of the running host (null when none was made latest).
    static TolvanInterface* _get_ppiLatest();
    static void _set_ppiLatest(TolvanInterface* latest);

    Case* TOLVANGetDefaultCase() const { return m_defaultCase; }
    // The model of a case (null for a null case).
    Model* CASEGetModel(Case* c) const;

  private:
    Case* m_defaultCase;
};
