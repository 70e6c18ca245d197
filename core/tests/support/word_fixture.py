# Builds the client's Word file of the reviewed-copy tests: python-docx writes the
# paragraphs, then the package gets a tracked deletion and a comments part named
# "Comments.xml" holding comments 7 and 12, as another editor's Word would leave it.
import sys
import zipfile

import docx

out = sys.argv[1]
d = docx.Document()
d.add_paragraph("The lighthouse keeper counted the ships.")
d.add_paragraph("Gulls circled the harbour.")
d.add_paragraph("Gulls circled again.")
p = d.add_paragraph()
p.add_run("Across ")
p.add_run("two runs").bold = True
p.add_run(" of text.")
d.add_paragraph("Deleted words stay out: DELETION")
p = d.add_paragraph()
p.add_run("Before the tab").add_tab()
p.add_run("after the tab")
d.add_paragraph("Replace colour here.")
d.save(out + ".plain")

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
with zipfile.ZipFile(out + ".plain") as src, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as dst:
    for info in src.infolist():
        data = src.read(info.filename)
        if info.filename == "word/document.xml":
            text = data.decode()
            deletion = ('<w:del w:id="3" w:author="Client" w:date="2024-01-01T00:00:00Z"><w:r><w:t>secret phrase'
                        '</w:t></w:r></w:del>')
            text = text.replace("<w:t>Deleted words stay out: DELETION</w:t></w:r>",
                                "<w:t>Deleted words stay out: </w:t></w:r>" + deletion)
            data = text.encode()
        elif info.filename == "word/_rels/document.xml.rels":
            data = data.replace(b"</Relationships>",
                                b'<Relationship Id="rId99" Type="http://schemas.openxmlformats.org/officeDocument/'
                                b'2006/relationships/comments" Target="Comments.xml"/></Relationships>')
        elif info.filename == "[Content_Types].xml":
            data = data.replace(b"</Types>",
                                b'<Override PartName="/word/Comments.xml" ContentType="application/vnd.openxmlformats-'
                                b'officedocument.wordprocessingml.comments+xml"/></Types>')
        dst.writestr(info, data)
    comments = ('<w:comments xmlns:w="%s">' % W + "".join(
        '<w:comment w:id="%d" w:author="Client" w:date="2024-01-01T00:00:00Z"><w:p><w:r><w:t>Earlier %d</w:t>'
        '</w:r></w:p></w:comment>' % (n, n) for n in (7, 12)) + "</w:comments>")
    dst.writestr("word/Comments.xml", comments)
