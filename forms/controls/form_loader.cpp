// Form building from a description; see form_loader.h. The registry maps class
// names to factories and, per class, property names to setters.
#include "forms/controls/form_loader.h"

#include <map>
#include <type_traits>
#include <set>
#include <stdexcept>

#include "forms/rules/form_reader.h"

namespace forms {

namespace {

using Kind = TFormValue::Kind;

// What a setter may need beyond the value: the form's handlers.
struct LoadContext {
    std::map<std::string, TNotifyEvent> handlers;
};

using Setter = std::function<void(TComponent&, const TFormValue&, const LoadContext&)>;

struct PropertyRule {
    Setter set;
    bool deferred = false;  // applied once the whole form is read
};

using PropertyTable = std::map<std::string, PropertyRule>;

struct ClassRule {
    std::function<std::unique_ptr<TControl>(TComponent*)> create;
    PropertyTable properties;
};

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Integer: return "a number";
        case Kind::String: return "a string";
        case Kind::Identifier: return "a name";
        case Kind::Set: return "a set";
        case Kind::StringList: return "a list of strings";
    }
    return "a value";
}

void Expect(const TFormValue& value, Kind kind) {
    if (value.kind != kind) {
        throw std::invalid_argument(std::string("expected ") + KindName(kind) + ", found " +
                                    KindName(value.kind));
    }
}

int AsInteger(const TFormValue& value) {
    Expect(value, Kind::Integer);
    return static_cast<int>(value.integer);
}

int AsNonNegative(const TFormValue& value) {
    const int number = AsInteger(value);
    if (number < 0) throw std::invalid_argument("expected a number of 0 or more, found " + std::to_string(number));
    return number;
}

const std::string& AsString(const TFormValue& value) {
    Expect(value, Kind::String);
    return value.text;
}

template <class E>
E AsEnum(const TFormValue& value, const std::map<std::string, E>& names) {
    Expect(value, Kind::Identifier);
    const auto found = names.find(value.text);
    if (found == names.end()) {
        std::string known;
        for (const auto& [name, unused] : names) known += (known.empty() ? "" : ", ") + name;
        throw std::invalid_argument("unknown value '" + value.text + "' (one of " + known + ")");
    }
    return found->second;
}

bool AsBoolean(const TFormValue& value) {
    return AsEnum<bool>(value, {{"True", true}, {"False", false}});
}

TColor AsColor(const TFormValue& value) {
    static const std::map<std::string, TColor> names = {
        {"clBtnFace", TColor::clBtnFace}, {"clBtnShadow", TColor::clBtnShadow},
        {"clBtnHighlight", TColor::clBtnHighlight}, {"clBtnText", TColor::clBtnText},
        {"clWindow", TColor::clWindow}, {"clWindowText", TColor::clWindowText},
        {"clHighlight", TColor::clHighlight}, {"clHighlightText", TColor::clHighlightText},
        {"clGrayText", TColor::clGrayText}, {"clInfoBk", TColor::clInfoBk},
        {"clInfoText", TColor::clInfoText}, {"clBlack", TColor::clBlack},
        {"clMaroon", TColor::clMaroon}, {"clGreen", TColor::clGreen}, {"clOlive", TColor::clOlive},
        {"clNavy", TColor::clNavy}, {"clPurple", TColor::clPurple}, {"clTeal", TColor::clTeal},
        {"clGray", TColor::clGray}, {"clSilver", TColor::clSilver}, {"clRed", TColor::clRed},
        {"clLime", TColor::clLime}, {"clYellow", TColor::clYellow}, {"clBlue", TColor::clBlue},
        {"clFuchsia", TColor::clFuchsia}, {"clAqua", TColor::clAqua}, {"clWhite", TColor::clWhite},
    };
    return AsEnum(value, names);
}

TNotifyEvent AsHandler(const TFormValue& value, const LoadContext& context) {
    Expect(value, Kind::Identifier);
    const auto found = context.handlers.find(value.text);
    if (found == context.handlers.end()) {
        throw std::invalid_argument("the form has no handler named '" + value.text + "'");
    }
    return found->second;
}

// Properties the designer writes that change nothing here: checked like the
// rest, then dropped. The one list of them.
void AddIgnoredProperties(PropertyTable& table, bool form) {
    const auto ignored = [](void (*check)(const TFormValue&)) {
        return PropertyRule{[check](TComponent&, const TFormValue& v, const LoadContext&) { check(v); }};
    };
    // The character set: the faces here are Unicode. Still a font property, so
    // a control that sets it has a font of its own.
    table["Font.Charset"].set = [](TComponent& c, const TFormValue& v, const LoadContext&) {
        AsEnum<bool>(v, {{"DEFAULT_CHARSET", true}, {"ANSI_CHARSET", true}});
        if (auto* control = dynamic_cast<TControl*>(&c)) control->ParentFont = false;
    };
    // The designer's text height: the fonts' own heights are what scale.
    if (form) table["TextHeight"] = ignored([](const TFormValue& v) { AsNonNegative(v); });
}

// Properties of a font, for the form (whose font the controls inherit) and each
// control, which then no longer takes the form's.
template <class C>
void AddFontProperties(PropertyTable& table) {
    const auto font = [](TComponent& component) -> TFont& {
        auto& owner = static_cast<C&>(component);
        if constexpr (std::is_base_of_v<TControl, C>) owner.ParentFont = false;
        return owner.Font;
    };
    table["Font.Name"].set = [font](TComponent& c, const TFormValue& v, const LoadContext&) {
        font(c).Name = AsString(v);
    };
    table["Font.Height"].set = [font](TComponent& c, const TFormValue& v, const LoadContext&) {
        const int height = AsInteger(v);
        if (height == 0 || height < -500 || height > 500) {
            throw std::invalid_argument("font height " + std::to_string(height) + " is out of range");
        }
        font(c).Height = height;
    };
    table["Font.Color"].set = [font](TComponent& c, const TFormValue& v, const LoadContext&) {
        font(c).Color = AsColor(v);
    };
    table["Font.Style"].set = [font](TComponent& c, const TFormValue& v, const LoadContext&) {
        Expect(v, Kind::Set);
        TFont& target = font(c);
        target.Bold = target.Italic = false;
        for (const std::string& style : v.items) {
            if (style == "fsBold") target.Bold = true;
            else if (style == "fsItalic") target.Italic = true;
            else throw std::invalid_argument("unsupported font style '" + style + "'");
        }
    };
}

template <class C>
PropertyTable ControlProperties() {
    PropertyTable table;
    const auto integer = [](int TControl::*field, int (*convert)(const TFormValue&)) {
        return PropertyRule{[field, convert](TComponent& c, const TFormValue& v, const LoadContext&) {
            static_cast<TControl&>(c).*field = convert(v);
        }};
    };
    table["Left"] = integer(&TControl::Left, AsInteger);
    table["Top"] = integer(&TControl::Top, AsInteger);
    table["Width"] = integer(&TControl::Width, AsNonNegative);
    table["Height"] = integer(&TControl::Height, AsNonNegative);
    if (C(nullptr).CanFocus()) {
        table["TabOrder"] = integer(&TControl::TabOrder, AsNonNegative);
    }
    AddFontProperties<C>(table);
    AddIgnoredProperties(table, false);
    table["ParentFont"].set = [](TComponent& c, const TFormValue& v, const LoadContext&) {
        static_cast<TControl&>(c).ParentFont = AsBoolean(v);
    };
    table["Hint"].set = [](TComponent& c, const TFormValue& v, const LoadContext&) {
        static_cast<TControl&>(c).Hint = AsString(v);
    };
    return table;
}

template <class C, class F>
PropertyRule Setting(F apply, bool deferred = false) {
    return {[apply](TComponent& c, const TFormValue& v, const LoadContext& context) {
                apply(static_cast<C&>(c), v, context);
            },
            deferred};
}

template <class C>
std::function<std::unique_ptr<TControl>(TComponent*)> Factory() {
    return [](TComponent* owner) { return std::make_unique<C>(owner); };
}

const std::map<std::string, ClassRule>& ControlClasses() {
    static const std::map<std::string, ClassRule> classes = [] {
        std::map<std::string, ClassRule> rules;

        ClassRule bevel{Factory<TBevel>(), ControlProperties<TBevel>()};
        bevel.properties["Shape"] = Setting<TBevel>([](TBevel& b, const TFormValue& v, const LoadContext&) {
            b.Shape = AsEnum<TBevelShape>(v, {{"bsBox", TBevelShape::bsBox}, {"bsFrame", TBevelShape::bsFrame}});
        });
        bevel.properties["Style"] = Setting<TBevel>([](TBevel& b, const TFormValue& v, const LoadContext&) {
            b.Style = AsEnum<TBevelStyle>(v, {{"bsLowered", TBevelStyle::bsLowered},
                                              {"bsRaised", TBevelStyle::bsRaised}});
        });
        rules["TBevel"] = std::move(bevel);

        ClassRule label{Factory<TLabel>(), ControlProperties<TLabel>()};
        label.properties["Caption"] = Setting<TLabel>([](TLabel& l, const TFormValue& v, const LoadContext&) {
            l.Caption = AsString(v);
        });
        rules["TLabel"] = std::move(label);

        ClassRule button{Factory<TButton>(), ControlProperties<TButton>()};
        button.properties["Caption"] = Setting<TButton>([](TButton& b, const TFormValue& v, const LoadContext&) {
            b.Caption = AsString(v);
        });
        button.properties["OnClick"] = Setting<TButton>(
            [](TButton& b, const TFormValue& v, const LoadContext& context) { b.OnClick = AsHandler(v, context); });
        rules["TButton"] = std::move(button);

        ClassRule list{Factory<TListBox>(), ControlProperties<TListBox>()};
        list.properties["Items.Strings"] = Setting<TListBox>([](TListBox& l, const TFormValue& v, const LoadContext&) {
            Expect(v, Kind::StringList);
            l.Items().Assign(v.items);
        });
        list.properties["ItemHeight"] = Setting<TListBox>([](TListBox& l, const TFormValue& v, const LoadContext&) {
            l.ItemHeight = AsInteger(v);
            if (l.ItemHeight < 1 || l.ItemHeight > 255) {
                throw std::invalid_argument("item height must lie in 1..255");
            }
        });
        list.properties["ItemIndex"] = Setting<TListBox>(
            [](TListBox& l, const TFormValue& v, const LoadContext&) { l.SetItemIndex(AsInteger(v)); }, true);
        rules["TListBox"] = std::move(list);

        ClassRule edit{Factory<TMaskEdit>(), ControlProperties<TMaskEdit>()};
        edit.properties["EditMask"] = Setting<TMaskEdit>([](TMaskEdit& e, const TFormValue& v, const LoadContext&) {
            e.SetEditMask(AsString(v));
        });
        // Both depend on the mask, wherever the description puts it.
        edit.properties["MaxLength"] = Setting<TMaskEdit>(
            [](TMaskEdit& e, const TFormValue& v, const LoadContext&) { e.SetMaxLength(AsNonNegative(v)); }, true);
        edit.properties["Text"] = Setting<TMaskEdit>(
            [](TMaskEdit& e, const TFormValue& v, const LoadContext&) { e.SetText(AsString(v)); }, true);
        rules["TMaskEdit"] = std::move(edit);

        ClassRule memo{Factory<TMemo>(), ControlProperties<TMemo>()};
        memo.properties["ScrollBars"] = Setting<TMemo>([](TMemo& m, const TFormValue& v, const LoadContext&) {
            m.ScrollBars = AsEnum<TScrollStyle>(v, {{"ssNone", TScrollStyle::ssNone},
                                                    {"ssHorizontal", TScrollStyle::ssHorizontal},
                                                    {"ssVertical", TScrollStyle::ssVertical},
                                                    {"ssBoth", TScrollStyle::ssBoth}});
        });
        memo.properties["Lines.Strings"] = Setting<TMemo>([](TMemo& m, const TFormValue& v, const LoadContext&) {
            Expect(v, Kind::StringList);
            m.Lines().Assign(v.items);
        });
        rules["TMemo"] = std::move(memo);
        return rules;
    }();
    return classes;
}

const PropertyTable& FormProperties() {
    static const PropertyTable table = [] {
        PropertyTable t;
        t["Caption"] = Setting<TForm>([](TForm& f, const TFormValue& v, const LoadContext&) { f.Caption = AsString(v); });
        t["Left"] = Setting<TForm>([](TForm& f, const TFormValue& v, const LoadContext&) { f.Left = AsInteger(v); });
        t["Top"] = Setting<TForm>([](TForm& f, const TFormValue& v, const LoadContext&) { f.Top = AsInteger(v); });
        t["ClientWidth"] = Setting<TForm>(
            [](TForm& f, const TFormValue& v, const LoadContext&) { f.ClientWidth = AsNonNegative(v); });
        t["ClientHeight"] = Setting<TForm>(
            [](TForm& f, const TFormValue& v, const LoadContext&) { f.ClientHeight = AsNonNegative(v); });
        t["BorderStyle"] = Setting<TForm>([](TForm& f, const TFormValue& v, const LoadContext&) {
            f.BorderStyle = AsEnum<TBorderStyle>(
                v, {{"bsNone", TBorderStyle::bsNone}, {"bsSingle", TBorderStyle::bsSingle},
                    {"bsSizeable", TBorderStyle::bsSizeable}, {"bsDialog", TBorderStyle::bsDialog},
                    {"bsToolWindow", TBorderStyle::bsToolWindow}, {"bsSizeToolWin", TBorderStyle::bsSizeToolWin}});
        });
        t["Position"] = Setting<TForm>([](TForm& f, const TFormValue& v, const LoadContext&) {
            f.Position = AsEnum<TPosition>(
                v, {{"poDesigned", TPosition::poDesigned}, {"poScreenCenter", TPosition::poScreenCenter}});
        });
        t["Color"] = Setting<TForm>([](TForm& f, const TFormValue& v, const LoadContext&) { f.Color = AsColor(v); });
        t["PixelsPerInch"] = Setting<TForm>([](TForm& f, const TFormValue& v, const LoadContext&) {
            f.PixelsPerInch = AsInteger(v);
            if (f.PixelsPerInch < 48 || f.PixelsPerInch > 480) {
                throw std::invalid_argument("pixels per inch must lie in 48..480");
            }
        });
        t["Scaled"] = Setting<TForm>([](TForm& f, const TFormValue& v, const LoadContext&) { f.Scaled = AsBoolean(v); });
        t["OnCreate"] = Setting<TForm>(
            [](TForm& f, const TFormValue& v, const LoadContext& context) { f.OnCreate = AsHandler(v, context); });
        AddFontProperties<TForm>(t);
        AddIgnoredProperties(t, true);
        return t;
    }();
    return table;
}

struct Deferred {
    const PropertyRule* rule;
    TComponent* component;
    const TFormProperty* property;
    std::string path;
};

void Apply(const PropertyRule& rule, TComponent& component, const TFormProperty& property,
           const std::string& path, const LoadContext& context) {
    try {
        rule.set(component, property.value, context);
    } catch (const TFormError&) {
        throw;
    } catch (const std::exception& error) {
        throw TFormError(property.line, path + "." + property.name, error.what());
    }
}

void ApplyProperties(const PropertyTable& table, TComponent& component, const TFormObject& object,
                     const std::string& path, const LoadContext& context, std::vector<Deferred>& deferred) {
    std::set<std::string> seen;
    for (const TFormProperty& property : object.properties) {
        const std::string propertyPath = path + "." + property.name;
        const auto rule = table.find(property.name);
        if (rule == table.end()) {
            throw TFormError(property.line, propertyPath,
                             std::string("unknown property of ") + component.ClassName());
        }
        if (!seen.insert(property.name).second) {
            throw TFormError(property.line, propertyPath, "property set twice");
        }
        if (rule->second.deferred) {
            deferred.push_back({&rule->second, &component, &property, path});
        } else {
            Apply(rule->second, component, property, path, context);
        }
    }
}

}  // namespace

void LoadForm(TForm& form) { LoadForm(form, form.Description()); }

void LoadForm(TForm& form, std::string_view description) {
    const TFormObject root = ReadFormDescription(description);
    if (root.className != form.ClassName()) {
        throw TFormError(root.line, root.name,
                         "describes a " + root.className + ", not a " + form.ClassName());
    }
    form.Name = root.name;

    const TFormBindings bindings = form.Bindings();
    LoadContext context;
    for (const THandlerBinding& handler : bindings.handlers) {
        context.handlers[handler.name] = handler.handler;
    }
    std::map<std::string, const TFieldBinding*> fields;
    for (const TFieldBinding& field : bindings.fields) {
        fields[field.name] = &field;
    }

    std::vector<Deferred> deferred;
    ApplyProperties(FormProperties(), form, root, root.name, context, deferred);

    std::set<std::string> names{root.name};
    for (const TFormObject& object : root.children) {
        const std::string path = root.name + "." + object.name;
        const auto rule = ControlClasses().find(object.className);
        if (rule == ControlClasses().end()) {
            throw TFormError(object.line, path, "unknown class " + object.className);
        }
        if (!names.insert(object.name).second) {
            throw TFormError(object.line, path, "a component named " + object.name + " exists already");
        }
        if (!object.children.empty()) {
            throw TFormError(object.children.front().line, path + "." + object.children.front().name,
                             "a " + object.className + " cannot hold other components");
        }
        const auto field = fields.find(object.name);
        if (field == fields.end()) {
            throw TFormError(object.line, path, "the form has no field named " + object.name);
        }
        TControl& control = form.Adopt(rule->second.create(&form));
        control.Name = object.name;
        if (!field->second->bind(&control)) {
            throw TFormError(object.line, path,
                             "the field " + object.name + " is a " + field->second->typeName + ", not a " +
                                 object.className);
        }
        fields.erase(field);
        ApplyProperties(rule->second.properties, control, object, path, context, deferred);
    }
    if (!fields.empty()) {
        throw TFormError(root.line, root.name + "." + fields.begin()->first,
                         "the field has no component in the description");
    }
    for (const Deferred& item : deferred) {
        Apply(*item.rule, *item.component, *item.property, item.path, context);
    }
    // Controls follow the form's font unless the description gave them their own.
    for (const auto& control : form.Controls()) {
        if (control->ParentFont) control->Font = form.Font;
    }
}

}  // namespace forms
