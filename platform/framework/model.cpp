#include "platform/framework/model.h"

#include <cstring>

#include "platform/framework/ctitem.h"

Model::Model() = default;
Model::~Model() = default;

void Model::AddClass(ModelClass cls) {
    std::string name = cls.name;
    auto [it, added] = m_classes.insert_or_assign(name, std::move(cls));
    if (added) m_classOrder.push_back(name);
}

const ModelClass* Model::FindClass(const char* name) const {
    if (!name) return nullptr;
    auto it = m_classes.find(name);
    return it == m_classes.end() ? nullptr : &it->second;
}

short Model::InvokeMethod(CTItem* item, const char* method, void*, void*) {
    if (!item || !method || std::strcmp(method, "Constructor") != 0) return 0;
    const ModelClass* cls = FindClass(item->_get_szClassName());
    if (!cls) return 0;
    for (const ModelVariable& var : cls->variables) {
        if (item->GetVariable(var.name.c_str())) continue;
        CTValue* value = new CTValue;
        value->AssignUnits(var.units.c_str(), 0, 0);
        item->AddVariable(var.name.c_str(), value);
    }
    return 1;
}
