object Form1: TForm1
  Left = 240
  Top = 154
  BorderStyle = bsDialog
  Caption = 'Test & @form'
  ClientHeight = 177
  ClientWidth = 577
  Color = clBtnFace
  Font.Height = -11
  OnCreate = FormCreate
  object Bevel1: TBevel
    Left = 8
    Top = 8
    Width = 100
    Height = 50
    Style = bsRaised
  end
  object Label1: TLabel
    Caption = 'Baud Rate'
    Font.Color = clBlue
    Font.Height = -16
    Font.Style = [fsBold]
  end
  object ListBox1: TListBox
    ItemIndex = 1
    Items.Strings = ('600' '1200' '2400')
    TabOrder = 1
  end
  object Button1: TButton
    Caption = 'Calculate'
    TabOrder = 0
    OnClick = Button1Click
  end
  object MaskEdit1: TMaskEdit
    Text = '4000000'
    MaxLength = 9
    EditMask = '999999999;0; '
    TabOrder = 2
  end
  object Memo1: TMemo
    ScrollBars = ssVertical
    TabOrder = 3
  end
end
