#pragma once

// Type names spelled as the Microsoft compiler's type information spells them
// ("int", "class String", "struct MB_Button", "class Bucket<class String,class
// String> *"), the same in both trees: they appear in the Vector index message.
// Classes get "class Name" automatically; a struct declares itself with
// KH_STRUCT_NAME(Name) at namespace scope after its definition. Templates of
// the base library compose their arguments' names.

#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <type_traits>

struct TypeNameBuf {
    char text[256] = {0};
    int len = 0;
    void Add(const char* s) {
        while (*s && len < (int)sizeof(text) - 1) text[len++] = *s++;
        text[len] = 0;
    }
};

template <typename T> struct TypeName {
    // The compiler's own spelling of T, out of the function signature:
    // gcc "... [with T = Name]", clang "... [T = Name]".
    static void Write(TypeNameBuf& b) {
        if (std::is_enum<T>::value) b.Add("enum ");
        else if (std::is_union<T>::value) b.Add("union ");
        else if (std::is_class<T>::value) b.Add("class ");
        const char* sig = __PRETTY_FUNCTION__;
        const char* p = strstr(sig, "T = ");
        if (!p) {
            b.Add("?");
            return;
        }
        char one[2] = {0, 0};
        for (p += 4; *p && *p != ']' && *p != ';'; p++) {
            one[0] = *p;
            b.Add(one);
        }
    }
};

#define KH_TYPE_NAME_(T, spelled)                                                                  \
    template <> struct TypeName<T> {                                                               \
        static void Write(TypeNameBuf& b) { b.Add(spelled); }                                      \
    };
#define KH_STRUCT_NAME(T) KH_TYPE_NAME_(T, "struct " #T)
#define KH_CLASS_NAME(T) KH_TYPE_NAME_(T, "class " #T)

KH_TYPE_NAME_(void, "void")
KH_TYPE_NAME_(bool, "bool")
KH_TYPE_NAME_(char, "char")
KH_TYPE_NAME_(signed char, "signed char")
KH_TYPE_NAME_(unsigned char, "unsigned char")
KH_TYPE_NAME_(short, "short")
KH_TYPE_NAME_(unsigned short, "unsigned short")
KH_TYPE_NAME_(int, "int")
KH_TYPE_NAME_(unsigned int, "unsigned int")
KH_TYPE_NAME_(long, "long")
KH_TYPE_NAME_(unsigned long, "unsigned long")
KH_TYPE_NAME_(long long, "__int64")
KH_TYPE_NAME_(unsigned long long, "unsigned __int64")
KH_TYPE_NAME_(float, "float")
KH_TYPE_NAME_(double, "double")
KH_TYPE_NAME_(wchar_t, "wchar_t")
KH_TYPE_NAME_(char16_t, "wchar_t") // the host's UTF-16 unit is wchar_t on Windows

template <typename T> struct TypeName<T*> {
    static void Write(TypeNameBuf& b) {
        TypeName<T>::Write(b);
        b.Add(" *");
    }
};

template <typename T> struct TypeName<const T> {
    static void Write(TypeNameBuf& b) {
        TypeName<T>::Write(b);
        b.Add(" const");
    }
};

template <typename T> TypeNameBuf TypeNameOf() {
    TypeNameBuf b;
    TypeName<T>::Write(b);
    return b;
}

// "class Name<A,B>" for the library's templates.
#define KH_TEMPLATE_NAME1(Tmpl)                                                                    \
    template <typename A> struct TypeName<Tmpl<A>> {                                               \
        static void Write(TypeNameBuf& b) {                                                        \
            b.Add("class " #Tmpl "<");                                                             \
            TypeName<A>::Write(b);                                                                 \
            b.Add(">");                                                                            \
        }                                                                                          \
    };
#define KH_TEMPLATE_NAME2(Tmpl)                                                                    \
    template <typename A, typename B> struct TypeName<Tmpl<A, B>> {                                \
        static void Write(TypeNameBuf& b) {                                                        \
            b.Add("class " #Tmpl "<");                                                             \
            TypeName<A>::Write(b);                                                                 \
            b.Add(",");                                                                            \
            TypeName<B>::Write(b);                                                                 \
            b.Add(">");                                                                            \
        }                                                                                          \
    };
