#pragma once
// Qt's PDF view as the preview shows it: one continuous column fitted to the width, each
// page a sheet with an edge on a darker desk.

#include <QPdfView>

#include "pdf_module/PdfModule.h"

class PdfColumn : public QPdfView, public pdf_module::Pages {
public:
    explicit PdfColumn(QWidget* parent);

    QAbstractScrollArea* widget() override { return this; }
    void setLook(const pdf_module::PagesLook& look) override;
    void setDocument(const pdf_module::Document* document) override;
    void jump(int page, QPointF location) override;
    qreal zoomFactor() const override { return QPdfView::zoomFactor(); }
    QRect pageRect(int page) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    pdf_module::PagesLook look_;
};
